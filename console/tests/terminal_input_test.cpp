// The key read on a pipe or a pseudo-terminal: keys in order, the end of the
// input, a hang-up, and the signals that must wake a read that is waiting.
#include "console/terminal_input.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "console/signals.h"
#include "console/vocabulary.h"

namespace console {
namespace {

using Kind = InputEvent::Kind;

constexpr std::array<int, 6> kHandled = {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGTSTP, SIGWINCH};

void setDisposition(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

// A pipe standing for the terminal, with the game's handlers installed as
// the programs install them (from the defaults).
class TerminalInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const int signal : kHandled) setDisposition(signal, SIG_DFL);
    signals::install();
    signals::forget();
    ASSERT_EQ(::pipe(fds_.data()), 0);
  }
  void TearDown() override {
    closeWriteEnd();
    ::close(fds_[0]);
    signals::forget();
  }

  void type(std::string_view bytes) {
    ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void closeWriteEnd() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
  }
  int readEnd() const { return fds_[0]; }

  std::array<int, 2> fds_{-1, -1};
};

std::vector<int> keysUntilClosed(TerminalInput& input) {
  std::vector<int> keys;
  for (;;) {
    const InputEvent event = input.next();
    if (event.kind != Kind::Key) {
      EXPECT_EQ(event.kind, Kind::Closed);
      return keys;
    }
    keys.push_back(event.key);
  }
}

TEST_F(TerminalInputTest, KeysTypedAheadComeInOrderAndTheEndOfInputClosesIt) {
  std::string burst;
  std::vector<int> expected;
  for (int i = 0; i < 20000; ++i) {
    burst += "fcvrtsq\r"[i % 8];
    expected.push_back("fcvrtsq\r"[i % 8]);
  }
  burst += "\x1b[D\xc3\xa9\x1bq";  // Left, an accented letter, Alt-q: a 0 each
  expected.insert(expected.end(), {0, 0, 0});
  burst += "\x1b[6~";  // Page Down, a move of its own
  expected.push_back(console::move::kPageDown);
  burst += "\x1b";  // a lone Esc at the very end still arrives
  expected.push_back(27);
  TerminalInput input(readEnd());
  std::thread typist([&] {
    type(burst);
    closeWriteEnd();
  });
  const std::vector<int> keys = keysUntilClosed(input);
  typist.join();
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(input.next().kind, Kind::Closed);  // and it stays closed
}

TEST_F(TerminalInputTest, ALoneEscArrivesAfterTheDelayAndTheNextKeyIsItsOwn) {
  TerminalInput input(readEnd());
  type("\x1b");
  const InputEvent esc = input.next();  // nothing follows: the delay runs out
  EXPECT_EQ(esc.kind, Kind::Key);
  EXPECT_EQ(esc.key, 27);
  type("q");
  EXPECT_EQ(input.next().key, 'q');
}

TEST_F(TerminalInputTest, EscAndALetterWaitingTogetherAreAnAltKey) {
  TerminalInput input(readEnd());
  type("\x1b");
  type("q");
  type("f");
  EXPECT_EQ(input.next().key, 0);
  EXPECT_EQ(input.next().key, 'f');
}

TEST_F(TerminalInputTest, AStopSignalOutranksKeysTypedAheadAndStays) {
  for (const int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(signal);
    signals::forget();
    TerminalInput input(readEnd());
    type("fff");
    std::raise(signal);  // arrives while no key is awaited
    InputEvent event = input.next();
    EXPECT_EQ(event.kind, Kind::Stop);
    EXPECT_EQ(event.key, signal);
    EXPECT_EQ(input.next().kind, Kind::Stop);
    char drain[8];
    ASSERT_EQ(::read(readEnd(), drain, sizeof drain), 3);
  }
}

TEST_F(TerminalInputTest, AStopSignalWakesAReadThatIsWaiting) {
  TerminalInput input(readEnd());
  // Sent to the process from another thread: whichever thread takes it, the
  // wake-up reaches the waiting read, early or late.
  std::thread sender([] { ::kill(::getpid(), SIGTERM); });
  const InputEvent event = input.next();
  sender.join();
  EXPECT_EQ(event.kind, Kind::Stop);
  EXPECT_EQ(event.key, SIGTERM);
}

TEST_F(TerminalInputTest, SuspendAndResizeComeBeforeKeysTypedAhead) {
  TerminalInput input(readEnd());
  type("f");
  std::raise(SIGWINCH);
  EXPECT_EQ(input.next().kind, Kind::Resize);
  std::raise(SIGTSTP);  // the game's handler only notes it: nothing stops here
  EXPECT_EQ(input.next().kind, Kind::Suspend);
  EXPECT_EQ(input.next().key, 'f');
}

TEST_F(TerminalInputTest, AClosedTerminalEndsTheInput) {
  // A pseudo-terminal whose other side goes away, as when the window is closed.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios modes{};
  ASSERT_EQ(::tcgetattr(slave, &modes), 0);
  ::cfmakeraw(&modes);  // keys one at a time, as the game sets the terminal
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &modes), 0);
  TerminalInput input(slave);
  ASSERT_EQ(::write(master, "f", 1), 1);
  EXPECT_EQ(input.next().key, 'f');
  ::close(master);
  EXPECT_EQ(input.next().kind, Kind::Closed);
  ::close(slave);
}

TEST_F(TerminalInputTest, AClosedOrMissingInputEndsTheReadInsteadOfHanging) {
  const int closed = ::dup(readEnd());
  ::close(closed);  // the standard input closed by whoever started the game
  for (const int fd : {closed, -1}) {
    TerminalInput input(fd);
    EXPECT_EQ(input.next().kind, Kind::Closed) << fd;
  }
}

TEST(Signals, ASignalStartedIgnoredStaysIgnored) {
  setDisposition(SIGHUP, SIG_IGN);  // as nohup starts a program
  signals::install();
  signals::forget();
  std::raise(SIGHUP);
  EXPECT_EQ(signals::stopSignal(), 0);
  struct sigaction now {};
  ::sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  setDisposition(SIGHUP, SIG_DFL);
}

}  // namespace
}  // namespace console
