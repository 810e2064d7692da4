// Players' names and passwords: what may become a folder name and what not.
#include "player_name.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace serve {
namespace {

// Checks the rules for names at three doors: checkPlayerName() for a new name, checkStoredName()
// for one already on file, and checkSignInName() for one typed to sign in. The first is the
// strictest; the other two let older names through that it would refuse. An accepted name carries
// a display form, used for the folder, and a lower-case key, by which spellings are compared. The
// last test does the same for passwords.
struct NameCase {
  const char* typed;
  const char* folder;  // nullptr: refused
};

// GoogleTest finds this by the type's namespace, so it must stay beside NameCase. It shows the
// text with control bytes escaped, where the default would dump the struct's raw bytes.
void PrintTo(const NameCase& c, std::ostream* out) { *out << testing::PrintToString(std::string(c.typed)); }

class PlayerNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(PlayerNameTest, FollowsTheRules) {
  const NameCase& c = GetParam();
  const std::optional<PlayerName> name = checkPlayerName(c.typed);
  if (c.folder == nullptr) {
    EXPECT_FALSE(name) << "accepted: " << c.typed;
  } else {
    // An ASSERT, because the next line dereferences the name.
    ASSERT_TRUE(name) << "refused: " << c.typed;
    EXPECT_EQ(name->display, c.folder);
  }
}

// Blanks at the ends are trimmed before the rules apply, so \" ..\" is refused as \"..\" is.
// Twenty bytes pass and twenty-one do not. A dot may stand inside a name but not begin it.
INSTANTIATE_TEST_SUITE_P(Names, PlayerNameTest,
                         testing::Values(NameCase{"Alice", "Alice"}, NameCase{"  Sir Bob  ", "Sir Bob"},
                                         NameCase{"x", "x"}, NameCase{"12345678901234567890", "12345678901234567890"},
                                         NameCase{"a-b_c!~*:", "a-b_c!~*:"}, NameCase{"-rf", "-rf"}, NameCase{"who?", nullptr},
                                         NameCase{"a.b", "a.b"}, NameCase{"..a", nullptr}, NameCase{"", nullptr},
                                         NameCase{"   ", nullptr}, NameCase{"123456789012345678901", nullptr},
                                         NameCase{".", nullptr}, NameCase{"..", nullptr}, NameCase{" ..", nullptr},
                                         NameCase{".hidden", nullptr}, NameCase{"../Alice", nullptr},
                                         NameCase{"Alice/..", nullptr}, NameCase{"/etc", nullptr},
                                         NameCase{"a\\b", nullptr}, NameCase{"say \"hi\"", nullptr},
                                         NameCase{"tab\there", nullptr}, NameCase{"new\nline", nullptr},
                                         NameCase{"caf\xc3\xa9", nullptr}, NameCase{"esc\x1b[2J", nullptr},
                                         NameCase{"del\x7f", nullptr}),
                         // The case's number and the letters of what was typed: "N1_SirBob".
                         [](const testing::TestParamInfo<NameCase>& tested) {
                           // The number keeps the names apart, as GoogleTest demands: \".\" and
                           // \"..\" have no letters to tell them by.
                           return "N" + std::to_string(tested.index) + "_" + testing_support::caseName(tested.param.typed);
                         });

// What the accounts file may hold: any name that safely names a folder,
// the launcher's rules of any day or not.
TEST(PlayerNameTest, AStoredNameNeedsOnlyToNameAFolderSafely) {
  struct Case {
    // A std::string and not a char pointer, since one case holds a zero byte that would end a C
    // string after \"Alice\".
    std::string name;
    bool accepted;
  };
  const Case cases[] = {
      {"Alice", true},
      {"who?", true},                    // before the launcher refused the question mark
      {"say \"hi\"", true},
      {"caf\xc3\xa9", true},
      {std::string(21, 'x'), true},
      {std::string(255, 'x'), true},
      {" Alice ", true},                 // a folder of that name is safe too
      {"a.b..", true},
      {"", false},
      {".", false},
      {"..", false},
      {".hidden", false},
      {"a/b", false},
      {"../Alice", false},
      {"/etc", false},
      {"a\\b", false},
      {std::string("Alice\0x", 7), false},  // would name Alice's folder
      {"tab\there", false},
      {"esc\x1b[2J", false},
      {"del\x7f", false},
      {std::string(256, 'x'), false},   // longer than a folder's name can be
  };
  for (const Case& c : cases) {
    const std::optional<PlayerName> stored = checkStoredName(c.name);
    EXPECT_EQ(stored.has_value(), c.accepted) << testing::PrintToString(c.name);
    if (stored) {
      // Nothing is trimmed here: \" Alice \" keeps both its blanks, because the name has to lead
      // to the folder that already exists.
      EXPECT_EQ(stored->display, c.name);
    }
  }
}

TEST(PlayerNameTest, ANameTypedToSignInIsTrimmedAndFoundByItsKey) {
  // checkPlayerName() refuses the question mark, but a player who has such a name must still be
  // able to sign in.
  EXPECT_EQ(checkSignInName("  wHO? ")->key, "who?");
  EXPECT_EQ(checkSignInName("Alice")->key, checkPlayerName("Alice")->key);
  // Thirty letters are over the limit for new names, yet pass here.
  EXPECT_EQ(checkSignInName(std::string(30, 'A'))->key, std::string(30, 'a'));
  for (const char* refused : {"", "   ", "../Alice", " .hidden", "a/b"}) EXPECT_FALSE(checkSignInName(refused)) << refused;
}

TEST(PlayerNameTest, TwoNamesThatDifferOnlyByCaseShareOneKey) {
  EXPECT_EQ(checkPlayerName("Alice")->key, checkPlayerName("aLICE")->key);
  EXPECT_EQ(checkPlayerName(" ALICE ")->key, "alice");
  EXPECT_NE(checkPlayerName("Alice")->key, checkPlayerName("Alicia")->key);
}

TEST(PlayerPasswordTest, NeedsEightToOneHundredTwentyEightPrintableBytes) {
  struct Case {
    std::string password;
    bool accepted;
  };
  // The refused texts with a control byte are all long enough, so it is that byte and not the
  // length that fails them. Bytes above 0x7F pass, as the umlauts show.
  const Case cases[] = {
      {"1234567", false},          {"12345678", true},
      {std::string(128, 'x'), true}, {std::string(129, 'x'), false},
      {"with blank", true},        {"p\xc3\xa4ssw\xc3\xb6rd", true},
      {"tab\tinside", false},      {std::string("nul\0inside", 10), false},
      {"del\x7finside", false},    {"newline\ninside", false},
  };
  for (const Case& c : cases) EXPECT_EQ(acceptablePassword(c.password), c.accepted) << c.password;
}

}  // namespace
}  // namespace serve
