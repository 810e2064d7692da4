// Where the launcher finds title and combat: an installed tree, the build
// tree, and trees that hold only part of the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/temp_folder.h"
#include "zuvav/program_folder.h"

namespace {

// Builds small trees of stub programs and checks which folder zuvav::programsFolder picks for
// title and combat, given the launcher's folder and an installed folder. The last test uses the
// real build tree instead, starting from the folder ownFolder() reports for the running test.
struct Program {
  std::string path;  // inside the tree
  mode_t mode;
};

TEST(ProgramsFolder, PrefersTheInstalledFolderAndOtherwiseLooksBesideTheLauncher) {
  struct Case {
    const char* name;
    std::vector<Program> programs;
    std::string expected;  // inside the tree
  };
  // The installed folder is chosen only when it holds both programs and both may be executed. With
  // combat missing, or there with mode 0644, the answer is bin, even though bin is empty in those
  // cases.
  const Case cases[] = {
      {"an install", {{"libexec/vornal-keeper/title", 0755}, {"libexec/vornal-keeper/combat", 0755}},
       "libexec/vornal-keeper"},
      {"the build tree", {{"bin/title", 0755}, {"bin/combat", 0755}}, "bin"},
      {"an install beside other packages' title and combat",
       {{"bin/title", 0755}, {"bin/combat", 0755},
        {"libexec/vornal-keeper/title", 0755}, {"libexec/vornal-keeper/combat", 0755}},
       "libexec/vornal-keeper"},
      {"an install missing combat", {{"libexec/vornal-keeper/title", 0755}}, "bin"},
      {"an install whose combat cannot run",
       {{"libexec/vornal-keeper/title", 0755}, {"libexec/vornal-keeper/combat", 0644}}, "bin"},
      {"nothing at all", {}, "bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing_support::TempFolder tree;
    std::filesystem::create_directories(tree.path() / "bin");
    for (const Program& program : c.programs) {
      const std::filesystem::path path = tree.path() / program.path;
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path) << "#!/bin/sh\n";
      ::chmod(path.c_str(), program.mode);
    }
    // The installed folder is given relative to the launcher's: bin/../libexec/vornal-keeper must
    // come back as libexec/vornal-keeper. Paths compare part by part, so a ".." left in the result
    // would fail.
    EXPECT_EQ(zuvav::programsFolder(tree.path() / "bin", "../libexec/vornal-keeper"),
              (tree.path() / c.expected).lexically_normal());
  }
}

TEST(ProgramsFolder, TakesAnAbsoluteInstalledFolderAsItIs) {
  const testing_support::TempFolder tree;
  const std::filesystem::path programs = tree.path() / "games-helpers";
  std::filesystem::create_directories(programs);
  for (const char* name : {"title", "combat"}) {
    std::ofstream(programs / name) << "#!/bin/sh\n";
    ::chmod((programs / name).c_str(), 0755);
  }
  // The launcher's folder does not exist here, so an absolute folder joined to it or passed over
  // would show.
  EXPECT_EQ(zuvav::programsFolder("/nowhere/bin", programs), programs);
}

TEST(ProgramsFolder, TheBuildTreesLauncherFindsTheProgramsLinkedBesideIt) {
  const std::filesystem::path tests = zuvav::ownFolder("/fallback");
  // This test's own program lies in the folder found, which shows that ownFolder did not answer
  // with the fallback.
  ASSERT_TRUE(std::filesystem::exists(tests / "zuvav_program_folder_test"));
  // zuvav lies one folder up, with links to title and combat beside it.
  const std::filesystem::path launcher = tests.parent_path();
  ASSERT_TRUE(std::filesystem::exists(launcher / "zuvav"));
  EXPECT_EQ(zuvav::programsFolder(launcher), launcher);
}

}  // namespace
