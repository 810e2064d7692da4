// What the terminal front end sends to a real terminal, byte for byte: the
// first frame, an update of a few cells, an update with nothing to show and
// the terminal given back. The program runs in a forked child on a
// pseudo-terminal of 80 by 25 with TERM=xterm-256color and a UTF-8 locale;
// the parent compares what came out of the terminal with the bytes written
// out below.
#include "console/curses_terminal.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/console.h"

namespace {

// Written by the test itself after each step: everything the terminal shows
// before it is what the step sent, so no step waits on a clock.
constexpr std::string_view kEndOfStep = "<end of step>";
// A terminal that stays silent this long has lost the test's own marker.
constexpr int kReadDeadlineMs = 5000;

void writeAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("write failed: " + std::to_string(errno));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The child's side: a pseudo-terminal on its standard input and output.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    if (::dup2(slave, STDIN_FILENO) < 0 || ::dup2(slave, STDOUT_FILENO) < 0) throw std::runtime_error("dup2 failed");
    ::close(slave);
    ::setenv("TERM", "xterm-256color", 1);
    ::unsetenv("LINES");  // curses would take these over the terminal's size
    ::unsetenv("COLUMNS");
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) throw std::runtime_error("no C.UTF-8 locale");
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;
  ~PseudoTerminal() { ::close(master_); }

  // Everything the program wrote since the last call.
  std::string sentSinceLastStep() {
    writeAllTo(STDOUT_FILENO, kEndOfStep);
    for (;;) {
      const std::size_t end = pending_.find(kEndOfStep);
      if (end != std::string::npos) {
        std::string step = pending_.substr(0, end);
        pending_.erase(0, end + kEndOfStep.size());
        return step;
      }
      readSome();
    }
  }

 private:
  void readSome() {
    pollfd ready{master_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, kReadDeadlineMs);
    if (polled < 0 && errno == EINTR) return;
    if (polled <= 0) throw std::runtime_error("the terminal went silent before the end of a step");
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return;
    if (n <= 0) throw std::runtime_error("the terminal's output ended");
    pending_.append(buffer, static_cast<std::size_t>(n));
  }

  int master_ = -1;
  std::string pending_;
};

// What the child sends back: named records "name length bytes".
class Report {
 public:
  explicit Report(int fd) : fd_(fd) {}
  void keep(std::string_view name, std::string_view bytes) {
    field(name);
    field(bytes);
  }

 private:
  void field(std::string_view bytes) {
    const auto length = static_cast<std::uint32_t>(bytes.size());
    writeAllTo(fd_, std::string_view(reinterpret_cast<const char*>(&length), sizeof length));
    writeAllTo(fd_, bytes);
  }
  int fd_;
};

std::map<std::string, std::string> readReport(std::string_view data) {
  std::map<std::string, std::string> records;
  const auto field = [&data]() {
    std::uint32_t length = 0;
    if (data.size() < sizeof length) throw std::runtime_error("cut-off report");
    std::memcpy(&length, data.data(), sizeof length);
    data.remove_prefix(sizeof length);
    if (data.size() < length) throw std::runtime_error("cut-off report");
    std::string bytes(data.substr(0, length));
    data.remove_prefix(length);
    return bytes;
  };
  while (!data.empty()) {
    std::string name = field();
    records[name] = field();
  }
  return records;
}

// The scene every test looks at. Steps, each recorded under its name:
//   start      the screen taken (the first clear);
//   first      the first frame;
//   update     a few cells changed;
//   unchanged  shown again without any change;
//   undone     cells changed and changed back, and blanks given another colour;
//   release    the terminal given back.
void playScene(Report& report) {
  PseudoTerminal terminal;
  console::CursesTerminal backend;
  console::Console game(backend);

  game.clearScreen();
  report.keep("start", terminal.sentSinceLastStep());

  game.setColor(14);
  game.moveCursor(2, 3);
  game.writeText("HELLO");
  game.setColor(11);
  game.moveCursor(4, 1);
  game.writeText("\xCD\xCD\xCD");  // ═══
  game.setColor(12);
  game.moveCursor(10, 30);
  game.writeText("WORLD");
  game.moveCursor(12, 1);
  game.setColor(7);
  game.writeText("a");
  game.setColor(9);
  game.writeText("b");
  game.setColor(7);
  game.writeText("c");
  backend.present(game.screen());
  report.keep("first", terminal.sentSinceLastStep());

  game.setColor(10);
  game.moveCursor(2, 8);
  game.writeText("\xCD!");  // right behind HELLO
  game.moveCursor(2, 20);
  game.writeText("#");  // a gap of ten blanks before it
  game.setColor(12);
  game.moveCursor(10, 30);
  game.writeText("w");
  game.moveCursor(10, 32);
  game.writeText("r");  // the O between them unchanged
  game.setColor(7);
  game.moveCursor(12, 1);
  game.writeText("A");
  game.moveCursor(12, 3);
  game.writeText("C");  // the b between them in another colour
  backend.present(game.screen());
  report.keep("update", terminal.sentSinceLastStep());

  backend.present(game.screen());
  report.keep("unchanged", terminal.sentSinceLastStep());

  const std::uint64_t revision = game.screen().revision();
  game.setColor(11);
  game.moveCursor(4, 2);
  game.writeText("X");
  game.moveCursor(4, 2);
  game.writeText("\xCD");
  game.setColor(14);
  game.moveCursor(6, 1);
  game.writeText("     ");
  if (game.screen().revision() == revision) throw std::runtime_error("the undone change left the revision as it was");
  backend.present(game.screen());
  report.keep("undone", terminal.sentSinceLastStep());

  backend.releaseScreen();
  report.keep("release", terminal.sentSinceLastStep());
}

struct SceneOutput {
  std::map<std::string, std::string> steps;
  std::string failure;  // empty when the child ran the whole scene
};

// Runs the scene in a child, whose standard input and output become the
// pseudo-terminal and whose curses stays its own.
SceneOutput runScene() {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {{}, "pipe failed"};
  const pid_t child = ::fork();
  if (child < 0) return {{}, "fork failed"};
  if (child == 0) {
    ::close(pipeFds[0]);
    Report report(pipeFds[1]);
    int status = 0;
    try {
      playScene(report);
    } catch (const std::exception& e) {
      report.keep("failure", e.what());
      status = 1;
    }
    ::_exit(status);
  }
  ::close(pipeFds[1]);
  std::string data;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  SceneOutput output;
  try {
    output.steps = readReport(data);
  } catch (const std::exception& e) {
    output.failure = e.what();
  }
  if (const auto failure = output.steps.find("failure"); failure != output.steps.end()) output.failure = failure->second;
  if (output.failure.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    output.failure = "the scene's process ended with status " + std::to_string(status);
  }
  return output;
}

const SceneOutput& scene() {
  static const SceneOutput output = runScene();
  return output;
}

// Escapes shown readably in a failure message.
std::string visible(std::string_view bytes) {
  std::string out;
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code == 0x1B) {
      out += "\\e";
    } else if (code < 0x20 || code >= 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[code >> 4];
      out += kHex[code & 0x0F];
    } else {
      out += byte;
    }
  }
  return out;
}

class TerminalOutput : public ::testing::Test {
 protected:
  static const std::string& step(const std::string& name) {
    static const std::string none;
    const auto found = scene().steps.find(name);
    return found == scene().steps.end() ? none : found->second;
  }

  void SetUp() override {
    ASSERT_EQ(scene().failure, "");
    for (const char* name : {"start", "first", "update", "unchanged", "undone", "release"}) {
      ASSERT_EQ(scene().steps.count(name), 1u) << name;
    }
  }
};

TEST_F(TerminalOutput, TakingTheScreenEntersTheAlternateScreenAndHidesTheCursor) {
  const std::string& start = step("start");
  EXPECT_NE(start.find("\x1b[?1049h"), std::string::npos) << visible(start);  // smcup
  EXPECT_NE(start.find("\x1b[?25l"), std::string::npos) << visible(start);    // civis
}

TEST_F(TerminalOutput, FirstFrameIsABlackClearAndEveryDrawnCell) {
  const std::string expected =
      "\x1b[40m"         // black background
      "\x1b[H\x1b[2J"    // clear
      "\x1b[2;3H"        // to row 2, column 3
      "\x1b[93m"         // colour 14, yellow
      "HELLO"
      "\x1b[4;1H"        // to row 4, column 1
      "\x1b[96m"         // colour 11, light cyan
      "\xE2\x95\x90"     // ═ U+2550
      "\xE2\x95\x90"
      "\xE2\x95\x90"
      "\x1b[10;30H"      // to row 10, column 30
      "\x1b[91m"         // colour 12, light red
      "WORLD"
      "\x1b[12;1H"       // to row 12, column 1
      "\x1b[37m"         // colour 7, light grey
      "a"
      "\x1b[94m"         // colour 9, light blue
      "b"
      "\x1b[37m"         // colour 7 again
      "c";
  EXPECT_EQ(visible(step("first")), visible(expected));
}

TEST_F(TerminalOutput, UpdateSendsOnlyTheChangedCellsWithTheFewestMovesAndColours) {
  const std::string expected =
      "\x1b[2;8H"        // to row 2, column 8
      "\x1b[92m"         // colour 10, light green
      "\xE2\x95\x90"     // ═ U+2550
      "!"                // the next cell along: no move, same colour
      "\x1b[2;20H"       // ten blanks are longer than the move
      "#"
      "\x1b[10;30H"      // to row 10, column 30
      "\x1b[91m"         // colour 12, light red
      "w"
      "O"                // the unchanged cell in the colour in force, shorter than a move
      "r"
      "\x1b[12;1H"       // to row 12, column 1
      "\x1b[37m"         // colour 7, light grey
      "A"
      "\x1b[12;3H"       // the b between would need another colour: a move
      "C";
  EXPECT_EQ(visible(step("update")), visible(expected));
}

TEST_F(TerminalOutput, ScreenThatLooksTheSameSendsNothing) {
  EXPECT_EQ(visible(step("unchanged")), "");
  // Cells changed and back, and blanks in another colour: the revision
  // moved, but no cell shows anything else.
  EXPECT_EQ(visible(step("undone")), "");
}

TEST_F(TerminalOutput, ReleaseShowsTheCursorAndLeavesTheAlternateScreen) {
  const std::string& release = step("release");
  const std::size_t cursorShown = release.find("\x1b[?12l\x1b[?25h");  // cnorm
  const std::size_t screenLeft = release.find("\x1b[?1049l");          // rmcup
  EXPECT_NE(cursorShown, std::string::npos) << visible(release);
  EXPECT_NE(screenLeft, std::string::npos) << visible(release);
}

}  // namespace
