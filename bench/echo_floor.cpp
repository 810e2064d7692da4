// The yardstick for the CPU a key costs: a program that does nothing with a
// key but send it back. It sets the terminal to single keys without echo,
// shows one line, then waits for each key as the game does (poll() on the
// terminal, then read()) and writes the bytes it read back in one write().
// It ends at a "q".
//
//   echo_floor          echoes every key
//   echo_floor silent   only reads it: the yardstick of a key that shows
//                       nothing, for which the game writes nothing either
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <string_view>

int main(int argc, char** argv) {
  const bool silent = argc > 1 && std::string_view(argv[1]) == "silent";
  termios saved{};
  const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_iflag &= static_cast<tcflag_t>(~ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  }
  static constexpr char kReady[] = "ECHO\r\n";
  if (::write(STDOUT_FILENO, kReady, sizeof kReady - 1) < 0) return 1;
  char buffer[4096];
  for (bool done = false; !done;) {
    pollfd wait = {STDIN_FILENO, POLLIN, 0};
    if (::poll(&wait, 1, -1) < 0) continue;
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    if (!silent && ::write(STDOUT_FILENO, buffer, static_cast<size_t>(n)) < 0) break;
    for (ssize_t i = 0; i < n; ++i) done = done || buffer[i] == 'q';
  }
  if (terminal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  return 0;
}
