// The real runner with real child processes: small shell scripts stand in
// for the game's programs.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "tests/support/temp_folder.h"
#include "zuvav/posix_runner.h"

namespace {

// Runs zuvav::PosixRunner on small shell scripts and checks the RunResult together with the files
// the scripts leave behind. A test writes a script into bin and runs it by name; the script writes
// by relative path, so its files land in game, where gameFile() reads them back. The two tests
// that kill or stop a launcher run it in a forked process, and poll with a time limit because
// nothing else tells them how far it has come.
struct RunnerFixture {
  RunnerFixture() {
    std::filesystem::create_directory(programs());
    std::filesystem::create_directory(game());
  }
  std::filesystem::path programs() const { return folder.path() / "bin"; }
  std::filesystem::path game() const { return folder.path() / "game"; }
  void script(const std::string& name, const std::string& body) const {
    const std::filesystem::path path = programs() / name;
    // The stream is a temporary, so the script is flushed and closed when this statement ends.
    // Linux refuses to execute a file that is still open for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
  }
  // A file that is not there yet reads as an empty string, so callers can poll for content without
  // first asking whether the file exists.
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
  // One line per argument: a second argument, or a token split in two, would show as an extra
  // bracketed line.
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
  // $$ is the shell's own process id, so the program is ended by the signal and never reaches an
  // exit status of its own.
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

  // The program exists this time, so the missing game folder is the only thing that can fail.
  f.script("combat", "exit 0");
  zuvav::PosixRunner runner(f.programs());
  const zuvav::RunResult noFolder = runner.run("combat", "/KV_COMBAT", f.folder.path() / "gone");
  EXPECT_FALSE(noFolder.succeeded());
  EXPECT_NE(noFolder.errorOutput.find("Cannot enter the game folder"), std::string::npos) << noFolder.errorOutput;
}

TEST(PosixRunner, ALongErrorOutputNeitherBlocksTheChildNorGrowsWithoutBound) {
  RunnerFixture f;
  // Each line is 62 bytes with its newline, so 2000 of them make 124000 bytes, more than a Linux
  // pipe holds by default (65536). A runner that stopped reading at its limit would leave the
  // child stuck in a write, and status 4 would never come.
  f.script("combat", "i=0; while [ $i -lt 2000 ]; do echo 'a line of sixty-four characters to fill the pipe quickly ....'; "
                     "i=$((i+1)); done >&2; exit 4");
  const zuvav::RunResult r = f.run();
  EXPECT_EQ(r.exitStatus, 4);
  // The runner keeps 16384 of those bytes; the rest is read and dropped.
  EXPECT_EQ(r.errorOutput.size(), 16u * 1024u);
}

TEST(PosixRunner, LeavesTheLaunchersSignalsAsTheyWere) {
  RunnerFixture f;
  f.script("combat", "exit 0");
  struct sigaction before {};
  // With no new action given, sigaction only reports the current one.
  sigaction(SIGINT, nullptr, &before);
  f.run();
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(PosixRunner, TheChildStartsWithTheTerminalsKeysAndNoSignalBlocked) {
  // The launcher ignores these keys while the child runs, and blocks signals
  // around the start; the child reports the dispositions it starts with. In
  // Python: a shell clears the signal mask it was started with.
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs python3 to look at the signals";
  RunnerFixture f;
  f.script("combat", "exec python3 -c \"import re; open('signals', 'w').write(''.join("
                     "l for l in open('/proc/self/status') if re.match('Sig(Blk|Ign)', l)))\"");
  f.run();
  const std::string report = f.gameFile("signals");
  // The kernel writes each mask in hexadecimal after a tab, which stoul skips.
  const auto mask = [&report](const std::string& name) {
    const std::size_t at = report.find(name + ":");
    EXPECT_NE(at, std::string::npos) << report;
    return std::stoul(report.substr(at + name.size() + 1), nullptr, 16);
  };
  EXPECT_EQ(mask("SigBlk"), 0ul) << report;
  for (const int signal : {SIGINT, SIGQUIT, SIGTSTP}) {
    // Signal n is bit n - 1 of the mask: SIGINT, 2, is tested with 0x2 and SIGQUIT, 3, with 0x4.
    EXPECT_EQ(mask("SigIgn") & (1ul << (signal - 1)), 0ul) << "signal " << signal << ": " << report;
  }
}

// Waits for `done` to hold, for ten seconds at the most.
bool eventually(const std::function<bool()>& done) {
  // It returns at the first success and does not ask again. That matters where `done` calls
  // waitpid, since a child that has been reaped cannot be waited for twice.
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// A launcher in a process of its own (and a process group of its own, so
// that stopping it is not passed over), running the script named combat.
pid_t startLauncher(RunnerFixture& f) {
  // The forked copy leaves through _exit, so it neither goes on with the tests nor runs the
  // destructors of its copy of the fixture while the parent still uses the folder.
  const pid_t launcher = ::fork();
  if (launcher == 0) {
    ::setpgid(0, 0);
    ::_exit(f.run().succeeded() ? 0 : 1);
  }
  return launcher;
}

TEST(PosixRunner, AChildIsHungUpAtOnceWhenItsLauncherDies) {
  RunnerFixture f;
  // The trap is set before the pid is written, so once the pid file is complete the script is
  // ready for the signal. The sleeps are short because a shell runs a trap only after the command
  // in front has ended.
  f.script("combat", "trap 'echo hung up > hangup; exit 0' HUP; echo $$ > pid; while :; do sleep 0.05; done");
  const pid_t launcher = startLauncher(f);
  ASSERT_TRUE(eventually([&] { return f.gameFile("pid").ends_with("\n"); }));
  ::kill(launcher, SIGKILL);
  ::waitpid(launcher, nullptr, 0);
  // SIGKILL cannot be caught, so the launcher had no chance to pass anything on. The script loops
  // for ever, hence the kill by its noted pid if no hangup came.
  const bool hungUp = eventually([&] { return f.gameFile("hangup") == "hung up\n"; });
  if (!hungUp) ::kill(std::stoi(f.gameFile("pid")), SIGKILL);
  EXPECT_TRUE(hungUp) << "the child went on after its launcher died";
}

TEST(PosixRunner, AChildThatStopsStopsTheLauncherAndBothGoOnWhenItIsContinued) {
  RunnerFixture f;
  f.script("combat", "kill -STOP $$; echo went on > after");
  const pid_t launcher = startLauncher(f);
  int status = 0;
  // WUNTRACED makes waitpid report a stop as well as an end; WNOHANG makes it return at once, so
  // the polling keeps its time limit.
  const bool stopped = eventually([&] { return ::waitpid(launcher, &status, WUNTRACED | WNOHANG) == launcher; });
  if (!stopped) ::kill(-launcher, SIGKILL);
  ASSERT_TRUE(stopped) << "the launcher went on waiting for a stopped child";
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  // The script stopped itself with SIGSTOP, so SIGTSTP here is the launcher's own stop.
  EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
  ::kill(launcher, SIGCONT);  // the launcher alone: it continues the child itself
  const bool ended = eventually([&] { return ::waitpid(launcher, &status, WNOHANG) == launcher; });
  if (!ended) ::kill(-launcher, SIGKILL);
  ASSERT_TRUE(ended) << "the child was not continued";
  // The launcher exits with 0 only if run() succeeded, so the stop was not taken for the end of
  // the program.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(f.gameFile("after"), "went on\n");
}

}  // namespace
