// The real runner with real child processes: small shell scripts stand in
// for the game's programs.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "tests/support/temp_folder.h"
#include "zuvav/posix_runner.h"

namespace {

struct RunnerFixture {
  RunnerFixture() {
    std::filesystem::create_directory(programs());
    std::filesystem::create_directory(game());
  }
  std::filesystem::path programs() const { return folder.path() / "bin"; }
  std::filesystem::path game() const { return folder.path() / "game"; }
  void script(const std::string& name, const std::string& body) const {
    const std::filesystem::path path = programs() / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
  }
  std::string gameFile(const std::string& name) const {
    std::ifstream in(game() / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  zuvav::RunResult run(const std::string& program = "combat") {
    zuvav::PosixRunner runner(programs());
    return runner.run(program, "/KV_COMBAT", game());
  }
  testing_support::TempFolder folder;
};

TEST(PosixRunner, RunsTheProgramInTheGameFolderWithTheTokenAlone) {
  RunnerFixture f;
  f.script("combat", "pwd > where; for a in \"$@\"; do echo \"[$a]\"; done > arguments; exit 0");
  const zuvav::RunResult r = f.run();
  EXPECT_TRUE(r.succeeded());
  EXPECT_EQ(f.gameFile("where"), std::filesystem::canonical(f.game()).string() + "\n");
  EXPECT_EQ(f.gameFile("arguments"), "[/KV_COMBAT]\n");
}

TEST(PosixRunner, CapturesTheErrorOutputAndTheExitStatus) {
  RunnerFixture f;
  f.script("combat", "echo 'File not found: VORNAL1.CFG' >&2; exit 1");
  const zuvav::RunResult r = f.run();
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.succeeded());
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.errorOutput, "File not found: VORNAL1.CFG\n");
}

TEST(PosixRunner, TellsASignalThatEndedTheProgram) {
  RunnerFixture f;
  f.script("combat", "kill -TERM $$");
  const zuvav::RunResult r = f.run();
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.signal, SIGTERM);
  EXPECT_FALSE(r.succeeded());
}

TEST(PosixRunner, SaysWhenTheProgramCannotBeRun) {
  RunnerFixture f;
  const zuvav::RunResult missing = f.run("title");
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.errorOutput.find("Cannot run " + (f.programs() / "title").string()), std::string::npos)
      << missing.errorOutput;

  f.script("combat", "exit 0");
  zuvav::PosixRunner runner(f.programs());
  const zuvav::RunResult noFolder = runner.run("combat", "/KV_COMBAT", f.folder.path() / "gone");
  EXPECT_FALSE(noFolder.succeeded());
  EXPECT_NE(noFolder.errorOutput.find("Cannot enter the game folder"), std::string::npos) << noFolder.errorOutput;
}

TEST(PosixRunner, ALongErrorOutputNeitherBlocksTheChildNorGrowsWithoutBound) {
  RunnerFixture f;
  f.script("combat", "i=0; while [ $i -lt 2000 ]; do echo 'a line of sixty-four characters to fill the pipe quickly ....'; "
                     "i=$((i+1)); done >&2; exit 4");
  const zuvav::RunResult r = f.run();
  EXPECT_EQ(r.exitStatus, 4);
  EXPECT_EQ(r.errorOutput.size(), 16u * 1024u);
}

TEST(PosixRunner, LeavesTheLaunchersSignalsAsTheyWere) {
  RunnerFixture f;
  f.script("combat", "exit 0");
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  f.run();
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(PosixRunner, TheChildGetsTheInterruptKeyEvenThoughTheLauncherIgnoresIt) {
  RunnerFixture f;
  // The child reports the disposition of SIGINT it starts with.
  f.script("combat", "grep SigIgn /proc/$$/status > ignored");
  f.run();
  const std::string line = f.gameFile("ignored");
  ASSERT_FALSE(line.empty());
  const unsigned long mask = std::stoul(line.substr(line.find(':') + 1), nullptr, 16);
  EXPECT_EQ(mask & (1ul << (SIGINT - 1)), 0ul) << line;
}

}  // namespace
