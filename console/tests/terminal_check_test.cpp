// The checks made before the game touches anything: the terminal type that
// TERM names, and whether the standard input and output are terminals.
#include "console/terminal_check.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace {

TEST(TerminalRefusal, RefusesATerminalThatCannotPlaceTheCursorNamingTerm) {
  struct Case {
    const char* term;
    const char* refusal;  // null: the game can run
  };
  // Null and the empty string must give the same refusal. In the clear-screen case the ESC byte
  // has to come back as the two characters ^[ followed by the plain [2J, so the message cannot act
  // on the terminal that prints it.
  const Case cases[] = {
      {"xterm-256color", nullptr},
      {"linux", nullptr},
      {"dumb", "TERM=dumb cannot place the cursor"},
      {"no-such-terminal-anywhere", "TERM=no-such-terminal-anywhere is not a terminal type known here"},
      {"\x1b[2J", "TERM=^[[2J is not a terminal type known here"},
      {"", "TERM is empty or not set"},
      {nullptr, "TERM is empty or not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term == nullptr ? "(unset)" : c.term);
    const std::optional<std::string> refusal = console::CheckedTerminal(c.term).refusal();
    if (c.refusal == nullptr) {
      // The streamed text is evaluated only when the expectation fails, so an empty optional is
      // not dereferenced here.
      EXPECT_FALSE(refusal.has_value()) << *refusal;
    } else {
      ASSERT_TRUE(refusal.has_value());
      // rfind from position 0 can match only at the start, so this checks the prefix and leaves
      // the rest of the wording free.
      EXPECT_EQ(refusal->rfind(c.refusal, 0), 0u) << *refusal;
      EXPECT_NE(refusal->find("TERM=xterm-256color"), std::string::npos) << *refusal;
    }
  }
}

// A descriptor of each kind the launcher may be started with.
class Descriptors : public ::testing::Test {
 protected:
  void SetUp() override {
    // The master side stays open until TearDown, since closing it would hang up terminal_.
    ASSERT_EQ(::openpty(&master_, &terminal_, nullptr, nullptr, nullptr), 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    pipeRead_ = ends[0];
    pipeWrite_ = ends[1];
    // A character device but not a terminal, so it stands for output sent to a file.
    file_ = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(file_, 0);
  }
  void TearDown() override {
    // Runs even when an assertion in SetUp stopped it early; a descriptor still at -1 just makes
    // close fail with EBADF.
    for (const int fd : {master_, terminal_, pipeRead_, pipeWrite_, file_}) ::close(fd);
  }

  int master_ = -1;
  int terminal_ = -1;
  int pipeRead_ = -1;
  int pipeWrite_ = -1;
  int file_ = -1;
};

TEST_F(Descriptors, TheGameIsRefusedWhenItsInputOrOutputIsNoTerminalNamingWhich) {
  struct Case {
    const char* name;
    int input;
    int output;
    const char* refusal;  // null: the game can be played
  };
  // Built inside the test because the descriptors exist only after SetUp. A closed input, -1, must
  // read the same as a pipe, and two bad streams give one joint message.
  const Case cases[] = {
      {"both terminals", terminal_, terminal_, nullptr},
      {"keys from a pipe", pipeRead_, terminal_, "the standard input is not a terminal: "},
      {"the screens into a file", terminal_, file_, "the standard output is not a terminal: "},
      {"into a pipe", terminal_, pipeWrite_, "the standard output is not a terminal: "},
      {"neither", pipeRead_, file_, "the standard input and output are not terminals: "},
      {"input closed", -1, terminal_, "the standard input is not a terminal: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> refusal = console::standardStreamsRefusal(c.input, c.output);
    if (c.refusal == nullptr) {
      EXPECT_FALSE(refusal.has_value()) << *refusal;
    } else {
      ASSERT_TRUE(refusal.has_value());
      EXPECT_EQ(refusal->rfind(c.refusal, 0), 0u) << *refusal;
      EXPECT_NE(refusal->find("--help, --version and --scores work without one"), std::string::npos) << *refusal;
    }
  }
}

}  // namespace
