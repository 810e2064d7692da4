// The browser's messages: keys and sizes, and nothing else.
#include "protocol.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace serve::protocol {
namespace {

// Checks both directions of the talk with the browser. parse() turns a message into one of three
// types by its first letter: k for Keys, r for Resize, and Invalid for whatever does not fit
// exactly. In the other direction noticeText() gives the text for a notice, and endingNotice()
// picks the notice from the launcher's wait status.
TEST(ProtocolTest, KeysPassAsTheyAre) {
  const std::string cases[] = {"a", "\x1b", "\r", "\x03", "\x1b[A", "\xc3\xa9", std::string(4000, 'f')};
  for (const std::string& keys : cases) {
    // Were the text built inside the call to parse(), it would be gone before the keys are read
    // below.
    const std::string text = "k" + keys;  // the keys are a view into the message
    const Message message = parse(text);
    ASSERT_TRUE(std::holds_alternative<Keys>(message)) << keys;
    EXPECT_EQ(std::get<Keys>(message).bytes, keys);
  }
}

TEST(ProtocolTest, SizesWithinBoundsPass) {
  struct Case {
    const char* text;
    // Zero can serve as the mark because no valid size contains it.
    int columns;  // 0: invalid
    int rows;
  };
  // The largest size is 500 by 300, and one more of either fails. Leading zeros are allowed; signs
  // and extra blanks are not. 4294967376 is 2^32 + 80, which would pass as 80 if the number
  // wrapped round in 32 bits.
  const Case cases[] = {
      {"r80 25", 80, 25},  {"r1 1", 1, 1},     {"r500 300", 500, 300}, {"r0080 0025", 80, 25},
      {"r501 25", 0, 0},   {"r80 301", 0, 0},  {"r0 25", 0, 0},       {"r80 0", 0, 0},
      {"r-80 25", 0, 0},   {"r+80 25", 0, 0},  {"r80  25", 0, 0},     {"r80 25 ", 0, 0},
      {"r 80 25", 0, 0},   {"r80", 0, 0},      {"r80x25", 0, 0},      {"r99999 25", 0, 0},
      {"r4294967376 25", 0, 0}, {"r8a 25", 0, 0}, {"r", 0, 0},
  };
  for (const Case& c : cases) {
    const Message message = parse(c.text);
    if (c.columns == 0) {
      EXPECT_TRUE(std::holds_alternative<Invalid>(message)) << c.text;
    } else {
      ASSERT_TRUE(std::holds_alternative<Resize>(message)) << c.text;
      EXPECT_EQ(std::get<Resize>(message).columns, c.columns);
      EXPECT_EQ(std::get<Resize>(message).rows, c.rows);
    }
  }
}

TEST(ProtocolTest, AnythingElseIsInvalid) {
  for (const char* text : {"", "k", "x", "K a", "hello", "{\"keys\":\"a\"}", "\x00k"}) {
    EXPECT_TRUE(std::holds_alternative<Invalid>(parse(text))) << text;
  }
}

TEST(ProtocolTest, EveryNoticeHasItsWordAndASentence) {
  const std::pair<Notice, const char*> words[] = {
      {Notice::Waiting, "waiting:"}, {Notice::Full, "full:"},         {Notice::Idle, "idle:"},
      {Notice::TakenOver, "taken:"}, {Notice::Ended, "ended:"},       {Notice::Stopping, "stopping:"},
      {Notice::Failed, "failed:"},   {Notice::Elsewhere, "elsewhere:"}, {Notice::NoGame, "nogame:"},
      {Notice::Refused, "refused:"}, {Notice::Crowded, "crowded:"},   {Notice::Behind, "behind:"},
      {Notice::Over, "over:"},
  };
  for (const auto& [notice, word] : words) {
    const std::string text = noticeText(notice);
    EXPECT_TRUE(text.starts_with(word)) << text;
    // More than ten bytes must follow the word, so \"full:\" needs a text of at least 16.
    EXPECT_GT(text.size(), std::string(word).size() + 10) << text;
  }
}

// The player is told why the game ended where the launcher's status says so.
TEST(ProtocolTest, TheEndOfAGameIsToldByTheLaunchersStatus) {
  struct Case {
    const char* what;
    int waitStatus;
    Notice notice;
  };
  // W_EXITCODE puts the exit status in the high byte and the signal in the low one: exit 3 is 768,
  // signal 3 is plain 3. Only the exit means a game open elsewhere, so how the process ended must
  // be looked at before the number.
  const Case cases[] = {
      {"the player quit", W_EXITCODE(0, 0), Notice::Ended},
      {"an error of the game", W_EXITCODE(1, 0), Notice::Ended},
      {"the game open elsewhere", W_EXITCODE(3, 0), Notice::Elsewhere},
      {"the launcher could not be run", W_EXITCODE(127, 0), Notice::Failed},
      {"killed", W_EXITCODE(0, SIGKILL), Notice::Ended},
      {"a signal whose number is the status of a game open elsewhere", W_EXITCODE(0, 3), Notice::Ended},
  };
  for (const Case& c : cases) EXPECT_EQ(endingNotice(c.waitStatus), c.notice) << c.what;
  EXPECT_NE(noticeText(Notice::Elsewhere).find("open elsewhere"), std::string::npos);
}

}  // namespace
}  // namespace serve::protocol
