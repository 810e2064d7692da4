// The terminal session on a real terminal: taking it, painting through the
// painter, and giving it back. The program runs in a forked child (curses
// is one per process) on a pseudo-terminal of 80 by 25 with
// TERM=xterm-256color and a UTF-8 locale; the parent looks at what came out
// of the terminal.
#include "console/terminal_session.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/signals.h"
#include "console/painter.h"
#include "console/tests/terminals.h"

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

// The child's side: a pseudo-terminal on its standard input and output,
// of the type `term`.
class PseudoTerminal {
 public:
  explicit PseudoTerminal(const char* term = "xterm-256color") {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    if (::dup2(slave, STDIN_FILENO) < 0 || ::dup2(slave, STDOUT_FILENO) < 0) throw std::runtime_error("dup2 failed");
    ::close(slave);
    ::setenv("TERM", term, 1);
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
//   lent       the terminal lent to another program;
//   retaken    taken back at the next clear;
//   release    the terminal given back at the end.
// The painter's own bytes for the first frame, from the strings of the
// terminfo entry as written out in terminals.h, are recorded too, so that
// the session is seen to read the entry and send what the painter makes.
void playScene(Report& report, const console::TerminalSettings& settings) {
  PseudoTerminal terminal;
  console::TerminalSession backend(settings, console::CheckedTerminal(std::getenv("TERM")));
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
  backend.present(game.screen());
  report.keep("first", terminal.sentSinceLastStep());
  console::Painter painter(console::testing_terminals::xterm256(), settings.showColors);
  console::ShownTerminal shown(settings.showColors);
  std::string painted;
  painter.update(shown, game.screen(), 25, 80, painted);
  report.keep("painted", painted);

  game.lendTerminal([&] { report.keep("lent", terminal.sentSinceLastStep()); });
  game.clearScreen();
  report.keep("retaken", terminal.sentSinceLastStep());

  backend.releaseScreen();
  report.keep("release", terminal.sentSinceLastStep());
}

struct SceneOutput {
  std::map<std::string, std::string> steps;
  std::string failure;  // empty when the child ran the whole scene
};

// Runs a scene in a child, whose standard input and output become the
// pseudo-terminal and whose curses stays its own.
SceneOutput runScene(const std::function<void(Report&)>& play) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {{}, "pipe failed"};
  const pid_t child = ::fork();
  if (child < 0) return {{}, "fork failed"};
  if (child == 0) {
    ::close(pipeFds[0]);
    Report report(pipeFds[1]);
    int status = 0;
    try {
      play(report);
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

const SceneOutput& scene(bool noColor = false) {
  static const SceneOutput colored = runScene([](Report& report) { playScene(report, console::terminalSettings(nullptr, nullptr)); });
  static const SceneOutput plain = runScene([](Report& report) { playScene(report, console::terminalSettings(nullptr, "1")); });
  return noColor ? plain : colored;
}

using console::testing_terminals::visible;

constexpr std::string_view kAlternateScreenOn = "\x1b[?1049h";   // smcup
constexpr std::string_view kAlternateScreenOff = "\x1b[?1049l";  // rmcup
constexpr std::string_view kCursorHidden = "\x1b[?25l";          // civis
constexpr std::string_view kCursorShown = "\x1b[?12l\x1b[?25h";  // cnorm
constexpr std::string_view kPasteOn = "\x1b[?2004h";              // BE
constexpr std::string_view kPasteOff = "\x1b[?2004l";             // BD

bool has(const std::string& bytes, std::string_view part) { return bytes.find(part) != std::string::npos; }

// Whether the bytes hold a Select Graphic Rendition (ESC [ digits m): a
// colour, bold or a reset.
bool hasRendition(const std::string& bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
    if (end < bytes.size() && bytes[end] == 'm') return true;
  }
  return false;
}

class TerminalSessionTest : public ::testing::Test {
 protected:
  static const std::string& step(const std::string& name) {
    static const std::string none;
    const auto found = scene().steps.find(name);
    return found == scene().steps.end() ? none : found->second;
  }

  void SetUp() override {
    ASSERT_EQ(scene().failure, "");
    for (const char* name : {"start", "first", "painted", "lent", "retaken", "release"}) {
      ASSERT_EQ(scene().steps.count(name), 1u) << name;
    }
  }
};

TEST_F(TerminalSessionTest, TakingTheTerminalEntersTheAlternateScreenHidesTheCursorAndBracketsPastes) {
  for (const char* name : {"start", "retaken"}) {
    SCOPED_TRACE(name);
    const std::string& bytes = step(name);
    EXPECT_TRUE(has(bytes, kAlternateScreenOn)) << visible(bytes);
    EXPECT_TRUE(has(bytes, kCursorHidden)) << visible(bytes);
    EXPECT_TRUE(has(bytes, kPasteOn)) << visible(bytes);
    EXPECT_FALSE(has(bytes, kPasteOff)) << visible(bytes);
  }
}

TEST_F(TerminalSessionTest, TheFirstFrameIsWhatThePainterMakesOfTheTerminfoEntry) {
  EXPECT_FALSE(step("painted").empty());
  EXPECT_EQ(visible(step("first")), visible(step("painted")));
}

TEST_F(TerminalSessionTest, GivingTheTerminalBackShowsTheCursorLeavesTheAlternateScreenAndEndsBracketedPaste) {
  for (const char* name : {"lent", "release"}) {
    SCOPED_TRACE(name);
    const std::string& bytes = step(name);
    const std::size_t pasteOff = bytes.find(kPasteOff);
    EXPECT_NE(pasteOff, std::string::npos) << visible(bytes);
    EXPECT_TRUE(has(bytes, kCursorShown)) << visible(bytes);
    // Bracketed paste ends before the screen is left, while the game still holds the terminal.
    EXPECT_LT(pasteOff, bytes.find(kAlternateScreenOff)) << visible(bytes);
  }
}

TEST(TerminalSessionWithoutColours, SendsThePaintersBytesWithoutAnyColour) {
  const SceneOutput& plain = scene(true);
  ASSERT_EQ(plain.failure, "");
  const std::string& first = plain.steps.at("first");
  EXPECT_EQ(visible(first), visible(plain.steps.at("painted")));
  EXPECT_TRUE(has(first, "HELLO")) << visible(first);
  EXPECT_FALSE(hasRendition(first)) << visible(first);
}

// The end of a program on terminals with and without an alternate screen:
// what the session sends at its end with the last screen cleared, beside
// what it sends with it left. The game drew (the terminal taken), lent the
// terminal to another program, both or neither.
struct EndCase {
  const char* term;
  bool taken;
  bool lent;
  bool cleared;  // the cleared end sends the entry's clear behind all else
};

std::string endOfProgram(const EndCase& c, console::LastScreen lastScreen) {
  const SceneOutput output = runScene([&](Report& report) {
    PseudoTerminal terminal(c.term);
    console::TerminalSession session(console::terminalSettings(nullptr, nullptr), console::CheckedTerminal(c.term));
    console::Console game(session);
    if (c.taken) {
      game.clearScreen();
      game.writeText("HELLO");
      session.present(game.screen());
    }
    if (c.lent) game.lendTerminal([] {});
    terminal.sentSinceLastStep();
    session.finish(lastScreen);
    report.keep("end", terminal.sentSinceLastStep());
  });
  if (!output.failure.empty()) throw std::runtime_error(output.failure);
  return output.steps.at("end");
}

TEST(TerminalSessionEnd, TheLaunchersEndClearsTheScreenOnlyWhereNoAlternateScreenTakesTheGameAway) {
  constexpr std::string_view kClear = "\x1b[H\x1b[J";  // clear of linux and vt100, without vt100's padding
  const EndCase cases[] = {
      {"linux", true, false, true},
      {"linux", false, true, true},  // the title ended the game: only lent
      {"linux", true, true, true},
      {"linux", false, false, false},  // nothing drawn: the shell's text stays
      {"vt100", true, false, true},
      {"xterm-256color", true, false, false},
      {"xterm-256color", false, true, false},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.taken ? " taken" : "") + (c.lent ? " lent" : ""));
    const std::string stays = endOfProgram(c, console::LastScreen::Stays);
    const std::string cleared = endOfProgram(c, console::LastScreen::Cleared);
    EXPECT_EQ(visible(cleared), visible(c.cleared ? stays + std::string(kClear) : stays));
    if (!c.taken && !c.lent) {
      EXPECT_EQ(visible(cleared), "");
    }
  }
}

TEST(TerminalSessionSuspend, ASuspendKeyPressedWhileNoKeyWasAwaitedStopsTheProgramWhenTheTerminalIsLent) {
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setpgid(0, 0);  // a group of its own, whose stop the kernel does not pass over
    ::close(report[0]);
    console::signals::install();
    std::raise(SIGTSTP);  // the game's handler only notes it: no key is awaited
    console::TerminalSession session(console::terminalSettings(nullptr, nullptr), console::CheckedTerminal("xterm-256color"));
    console::Console game(session);
    game.lendTerminal([&] { writeAllTo(report[1], "lent"); });
    ::_exit(0);
  }
  ::close(report[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status)) << "the noted suspend was not acted on: " << status;
  EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
  ::kill(child, SIGCONT);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  char buffer[16];
  const ssize_t n = ::read(report[0], buffer, sizeof buffer);
  ::close(report[0]);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0u), "lent") << "the loan goes on once continued";
}

}  // namespace
