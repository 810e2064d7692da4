// Waiting for keys with poll(): the terminal and the signals' pipe together.
#include "terminal_input.h"

#include <array>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "signals.h"

namespace console {

// Reads what the terminal has. False when no key can come any more: the end
// of the input (a closed pipe) or an error (EIO once the terminal hung up).
bool TerminalInput::readBytes() {
  char buffer[4096];
  const ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n > 0) {
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  return false;
}

InputEvent TerminalInput::next() {
  for (;;) {
    if (const int signal = signals::stopSignal(); signal != 0) return {InputEvent::Kind::Stop, signal};
    if (signals::takeSuspend()) return {InputEvent::Kind::Suspend};
    if (signals::takeResize()) return {InputEvent::Kind::Resize};
    if (const auto key = decoder_.next()) return {InputEvent::Kind::Key, *key};
    if (closed_) {
      decoder_.finish();  // a lone Esc at the very end still counts
      if (const auto key = decoder_.next()) return {InputEvent::Kind::Key, *key};
      return {InputEvent::Kind::Closed};
    }

    std::array<pollfd, 2> waits = {{{fd_, POLLIN, 0}, {signals::wakeFd(), POLLIN, 0}}};
    const std::optional<std::chrono::milliseconds> patience = decoder_.patience();
    const int timeout = patience ? static_cast<int>(patience->count()) : -1;
    const int ready = ::poll(waits.data(), waits.size(), timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      closed_ = true;
      continue;
    }
    if (ready == 0) {
      decoder_.quiet(*patience);  // nothing followed in time
      continue;
    }
    if (waits[1].revents != 0) signals::drainWake();
    if ((waits[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0 && !readBytes()) closed_ = true;
  }
}

}  // namespace console
