// Writes that fail, through the whole program: a failed save keeps the game
// going, a failed hand-off ends it with a fatal error naming the file, and
// in every case an old file stays whole and no half or temporary file is
// left behind. (The same faults on real disks are in write_faults_test.py.)
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "combat/game_loop.h"
#include "combat/tests/combat_fixture.h"
#include "console/files.h"
#include "console/random.h"
#include "game/handoff_files.h"
#include "tests/support/case_name.h"

namespace {

using testing_support::CombatFixture;
using testing_support::sampleCharacter;
using testing_support::sampleHandOff;

constexpr const char* kOldOptions = "\"TOWN\"\r\n";
constexpr const char* kOldSave = "an older save\r\n";
constexpr const char* kAnyFile = "*";

struct WriteFault {
  const char* what;
  std::string failing;  // the file whose writes fail, or kAnyFile
  int error;
  std::string keys;     // after the key that answers the first announcement
  // The outcome: a fatal reason (empty: the program ends normally) and the
  // files afterwards (nullopt: absent).
  std::string fatalReason;
  std::optional<std::string> options;
  bool characterWritten;
  bool saveIsNew;
};

void PrintTo(const WriteFault& f, std::ostream* out) { *out << f.what; }

const std::string kQuit = "\"QUIT\"\r\n";

class WriteFaults : public ::testing::TestWithParam<WriteFault>, protected CombatFixture {
 protected:
  WriteFaults() {
    console.setRandomSource(std::make_unique<console::Lcg24>());
    writeHandOffFiles(sampleCharacter(), sampleHandOff());
    folder.write(game::kOptionsFile, kOldOptions);
    folder.write(game::kSaveFile, kOldSave);
  }

  std::set<std::string> leftovers() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with('.')) names.insert(name);
    }
    return names;
  }
};

TEST_P(WriteFaults, OldFilesStayWholeAndTheGameGoesOnOrEndsWithTheReason) {
  const WriteFault& f = GetParam();
  const std::string failing = f.failing;
  const int error = f.error;
  files.setWriteFault([failing, error](std::string_view name) {
    return failing == kAnyFile || name == failing ? error : 0;
  });
  keys.pushKeys(" " + f.keys);
  std::optional<console::FatalError> fatal;
  try {
    combat::runCombat(game, "/KV_COMBAT");
  } catch (const console::FatalError& e) {
    fatal = e;
  }
  if (f.fatalReason.empty()) {
    EXPECT_FALSE(fatal.has_value()) << fatal->what();
  } else {
    ASSERT_TRUE(fatal.has_value());
    EXPECT_EQ(fatal->reason, f.fatalReason);
  }
  EXPECT_EQ(keys.keysLeft(), 0u) << "the game stopped before its last key";
  EXPECT_EQ(folder.has(game::kOptionsFile), f.options.has_value());
  if (f.options) {
    EXPECT_EQ(folder.read(game::kOptionsFile), *f.options);
  }
  ASSERT_EQ(folder.has(game::kCharacterFile), f.characterWritten);
  if (f.characterWritten) {
    EXPECT_EQ(folder.read(game::kCharacterFile), game::characterFileContent(game.character, game.handOff));
  }
  if (f.saveIsNew) {
    EXPECT_EQ(folder.read(game::kSaveFile), game::saveFileContent(game.character));
  } else {
    EXPECT_EQ(folder.read(game::kSaveFile), kOldSave);
  }
  EXPECT_TRUE(leftovers().empty()) << *leftovers().begin();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WriteFaults,
    ::testing::Values(
        WriteFault{"a full disk at the save: the game goes on and quits normally", "VORNAL1.SAV", ENOSPC, "SQ", "",
                   kQuit, true, false},
        WriteFault{"two saves fail: each time the game goes on", "VORNAL1.SAV", EIO, "SSQ", "", kQuit, true, false},
        WriteFault{"a full disk at OPTIONS.DAT: fatal, the character is still written", "OPTIONS.DAT", ENOSPC, "Q",
                   "Disk full", kOldOptions, true, false},
        WriteFault{"CHARACTR.BAK cannot be written: fatal, no half file", "CHARACTR.BAK", EIO, "Q",
                   "Device I/O error", kQuit, false, false},
        WriteFault{"a read-only disk: saves fail, the quit is fatal, nothing changes", kAnyFile, EROFS, "SSQ",
                   "Disk is read-only", kOldOptions, false, false},
        WriteFault{"the keys end with the disk full: the hand-off's failure is fatal", kAnyFile, ENOSPC, "S",
                   "Disk full", kOldOptions, false, false},
        WriteFault{"no fault: the save and the hand-off are written", "NONE", 0, "SQ", "", kQuit, true, true}),
    testing_support::ByWhat());

}  // namespace
