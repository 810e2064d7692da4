// The launcher's command line and its default game folder.
#include <gtest/gtest.h>

#include "zuvav/options.h"

namespace {

// Every row checks all the fields, so it also shows that the options it leaves out stay unset.
// Order is free: in the row with -h before --dir, help is set and the folder is still taken as x.
TEST(Options, TakesTheFolderOptionsInBothForms) {
  struct Case {
    std::vector<std::string> arguments;
    std::string dir;
    std::string programs;
    bool help;
    // Rows are filled by position, so one that gives folderName must spell out scores as well;
    // shorter rows fall back to these defaults.
    bool scores = false;
    std::string folderName = "";
  };
  const Case cases[] = {
      {{}, "", "", false},
      {{"--scores"}, "", "", false, true},
      {{"--dir", "/tmp/game", "--scores"}, "/tmp/game", "", false, true},
      {{"--dir", "/tmp/game"}, "/tmp/game", "", false},
      {{"--dir=/tmp/game"}, "/tmp/game", "", false},
      {{"--programs", "/opt/bin", "--dir", "rel/folder"}, "rel/folder", "/opt/bin", false},
      {{"--help"}, "", "", true},
      {{"-h", "--dir", "x"}, "x", "", true},
      {{"--dir", "/srv/vk/players/Alda", "--folder-name", "Alda"}, "/srv/vk/players/Alda", "", false, false, "Alda"},
      {{"--folder-name=Alda the Bold", "--dir=d"}, "d", "", false, false, "Alda the Bold"},
  };
  for (const Case& c : cases) {
    const zuvav::Options o = zuvav::parseOptions(c.arguments);
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(o.error, "");
    // An unset folder reads as "" here, which is how a row says that no folder was given.
    EXPECT_EQ(o.gameFolder.value_or("").string(), c.dir);
    EXPECT_EQ(o.programsFolder.value_or("").string(), c.programs);
    EXPECT_EQ(o.help, c.help);
    EXPECT_EQ(o.scores, c.scores);
    EXPECT_EQ(o.folderName.value_or(""), c.folderName);
  }
}

// The texts must match exactly. An empty value after = is refused like a missing one, and --folder
// is not taken as short for --folder-name.
TEST(Options, RefusesWhatItDoesNotKnow) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--dir"}, "--dir needs a folder"},
      {{"--dir="}, "--dir needs a folder"},
      {{"--programs"}, "--programs needs a folder"},
      {{"--folder-name"}, "--folder-name needs a name"},
      {{"--folder-name="}, "--folder-name needs a name"},
      {{"--folder", "x"}, "unknown option: --folder"},
      {{"/KV_COMBAT"}, "unknown option: /KV_COMBAT"},
  };
  for (const auto& [arguments, error] : cases) {
    EXPECT_EQ(zuvav::parseOptions(arguments).error, error) << testing::PrintToString(arguments);
  }
}

TEST(GameFolder, FollowsXdgDataHomeThenTheHomeFolder) {
  struct Case {
    // Null stands for a variable that is not set, "" for one that is set but empty; both fall
    // through to the next choice.
    const char* xdg;
    const char* home;
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {"/data", "/home/ann", "/data/vornal-keeper"},
      {nullptr, "/home/ann", "/home/ann/.local/share/vornal-keeper"},
      {"", "/home/ann", "/home/ann/.local/share/vornal-keeper"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/vornal-keeper"},  // not a valid XDG_DATA_HOME
      {nullptr, nullptr, std::nullopt},
      {nullptr, "", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto folder = zuvav::defaultGameFolder(c.xdg, c.home);
    EXPECT_EQ(folder ? std::optional<std::string>(folder->string()) : std::nullopt, c.folder)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

// Only the presence of each word is checked, so the help can be reworded or reordered freely.
TEST(Help, NamesTheOptionsAndEveryFileOfTheFolder) {
  const std::string help = zuvav::helpText();
  for (const char* word : {"--dir", "--folder-name", "--programs", "--help", "XDG_DATA_HOME", "~/.local/share/vornal-keeper",
                           "CHARACTR.BAK", "CHARACTR.KEP", "VORNAL1.SAV", "VORNAL1.CFG", "GAMEDATA.TMP",
                           "GAMEDATA.KEP", "OPTIONS.DAT"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
}

}  // namespace
