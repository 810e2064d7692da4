// The launcher on the screen model: a temporary game folder, scripted keys,
// and a runner that plays the part of title and combat on the folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/files.h"
#include "console/headless.h"
#include "game/handoff_files.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_folder.h"
#include "zuvav/launcher.h"

namespace zuvav_testing {

// One run of a program, as the launcher asked for it.
struct Call {
  std::string program;
  std::string token;
  std::string folder;
  bool screenHeld;                           // the launcher had not let go of the terminal
  std::map<std::string, std::string> files;  // the game folder when the program started
};

// What a run of combat does with the folder; returns how it ended.
using CombatPart = std::function<zuvav::RunResult(const console::FileStore& files)>;

class FakeRunner final : public zuvav::ProgramRunner {
 public:
  FakeRunner(const console::Headless& screen, const console::FileStore& files) : screen_(screen), files_(files) {}

  // Each run of combat takes the next part; with none left the test fails.
  std::vector<CombatPart> combatRuns;
  zuvav::RunResult titleResult = ended(0);
  std::vector<Call> calls;

  static zuvav::RunResult ended(int status, std::string errorOutput = {}) {
    zuvav::RunResult r;
    r.started = true;
    r.exitStatus = status;
    r.errorOutput = std::move(errorOutput);
    return r;
  }

  zuvav::RunResult run(std::string_view program, std::string_view token, const std::filesystem::path& folder) override;

  std::size_t combatCalls() const {
    std::size_t n = 0;
    for (const Call& call : calls) n += call.program == "combat";
    return n;
  }

 private:
  const console::Headless& screen_;
  const console::FileStore& files_;
  std::size_t nextCombat_ = 0;
};

// Every file of a folder by name, with its content; a link, which the game
// never reads through, as "<link>".
inline std::map<std::string, std::string> folderContents(const std::filesystem::path& folder) {
  std::map<std::string, std::string> out;
  const console::FileStore files(folder);
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    out[name] = entry.is_symlink() ? "<link>" : files.read(name);
  }
  return out;
}

inline zuvav::RunResult FakeRunner::run(std::string_view program, std::string_view token,
                                        const std::filesystem::path& folder) {
  calls.push_back({std::string(program), std::string(token), folder.string(), screen_.screenTaken(), folderContents(folder)});
  if (program == "title") return titleResult;
  if (nextCombat_ >= combatRuns.size()) {
    ADD_FAILURE() << "combat was run more often than the test expected";
    return ended(0);
  }
  return combatRuns[nextCombat_++](files_);
}

// Combat as the real one leaves the folder: it takes the character from
// CHARACTR.BAK (deleting it and GAMEDATA.TMP), lets `change` act on it, then
// writes OPTIONS.DAT with the step and CHARACTR.BAK.
inline CombatPart combatEnding(std::string step, std::function<void(game::Character&)> change = {}) {
  return [step, change](const console::FileStore& files) {
    game::Character c;
    game::HandOff h;
    game::readCharacterFile(files.read(game::kCharacterFile), c, h);
    files.remove(game::kGameDataFile);
    files.remove(game::kCharacterFile);
    if (change) change(c);
    files.replace(game::kOptionsFile, game::optionsContent(step));
    files.replace(game::kCharacterFile, game::characterFileContent(c, h));
    return FakeRunner::ended(0);
  };
}

// A new character sees the rules of a fight once, before its first fight;
// this key goes on from them.
inline constexpr std::string_view kPastTheFightRules = " ";

// A fixed day for the hall of fame: 2026-12-24 10:30 UTC, read in UTC.
inline constexpr std::time_t kTestDay = 1798108200;

struct LauncherFixture {
  LauncherFixture() {
    screen.setClock(1000);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    launcher.clock = [] { return kTestDay; };
  }

  std::string row(int r) const { return testing_support::trimmedRow(console.screen(), r); }
  std::string dump() const { return testing_support::dump(console.screen()); }
  bool shows(std::string_view text) const { return dump().find(text) != std::string::npos; }
  // Sets when a file was last written, seconds after the test day began.
  void touch(std::string_view file, int seconds) const {
    std::filesystem::last_write_time(folder.path() / std::string(file),
                                     std::filesystem::file_time_type::clock::from_sys(
                                         std::chrono::system_clock::from_time_t(kTestDay + seconds)));
  }
  void placeCharacter(const game::Character& c, std::string_view file = game::kCharacterFile) const {
    folder.write(file, game::characterFileContent(c, zuvav::freshHandOff()));
  }
  game::Character characterIn(std::string_view file = game::kCharacterFile) const {
    game::Character c;
    game::HandOff h;
    game::readCharacterFile(folder.read(file), c, h);
    return c;
  }
  // Runs the launcher from `first` on the keys; returns its exit status and
  // keeps its report in `ended`.
  int run(std::string_view keys, zuvav::Stage first = zuvav::stages::Title{}) {
    screen.pushKeys(keys);
    ended = zuvav::runLauncher(launcher, std::move(first));
    return ended.status;
  }

  testing_support::TempFolder folder;
  console::Headless screen;
  console::Console console{screen};
  console::FileStore files{folder.path()};
  FakeRunner runner{screen, files};
  int rows = 24;
  zuvav::Launcher launcher{console, files, runner, [this] { return rows; }};
  zuvav::stages::End ended;  // of the last run
};

}  // namespace zuvav_testing
