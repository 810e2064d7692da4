// zuvav --version: the option, its one line, and its place in --help.
#include <gtest/gtest.h>

#include <regex>

#include "zuvav/options.h"

namespace {

// Checks how the version option is parsed, what its text looks like and that the help names it, by
// calling the option functions directly.
TEST(Version, IsAnOptionOfItsOwnBesideTheOthers) {
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{"--version"}, true},
      {{"--dir", "/tmp/game", "--version"}, true},
      {{"--dir", "--version"}, false},  // the folder named --version
      {{"--help"}, false},
      {{}, false},
  };
  for (const auto& [arguments, version] : cases) {
    const zuvav::Options options = zuvav::parseOptions(arguments);
    // The error is checked too, so a false version cannot come from a refused command line.
    EXPECT_EQ(options.error, "") << testing::PrintToString(arguments);
    EXPECT_EQ(options.version, version) << testing::PrintToString(arguments);
  }
  EXPECT_EQ(zuvav::parseOptions({"-v"}).error, "unknown option: -v");
}

TEST(Version, IsTheGamesNameAndVersionOnOneLine) {
  // regex_match covers the whole text, so a second line or a missing line end fails.
  EXPECT_TRUE(std::regex_match(zuvav::versionText(), std::regex("Vornal Keeper [0-9]+\\.[0-9]+(\\.[0-9]+)?\n")))
      << zuvav::versionText();
}

TEST(Version, IsListedByHelp) {
  EXPECT_NE(zuvav::helpText().find("--version"), std::string::npos);
}

}  // namespace
