// Fuzz target: the three input files and a few keys through the whole
// program on the headless console. The input holds VORNAL1.CFG, GAMEDATA.TMP,
// CHARACTR.BAK and the keys, separated by the line "#NEXT#". Whatever they
// hold, the program reads them or ends with a FatalError, never crashes or
// hangs, a file it could not read is never deleted, and the files it writes
// (the hand-off, a save) read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "combat/game_loop.h"
#include "combat/game_state.h"
#include "console/console.h"
#include "console/files.h"
#include "console/headless.h"
#include "game/handoff_files.h"

namespace {

constexpr std::string_view kSeparator = "\n#NEXT#\n";
constexpr std::size_t kMaxKeys = 64;

std::vector<std::string_view> parts(std::string_view input) {
  std::vector<std::string_view> out;
  while (out.size() < 3) {
    const std::size_t at = input.find(kSeparator);
    if (at == std::string_view::npos) break;
    out.push_back(input.substr(0, at));
    input.remove_prefix(at + kSeparator.size());
  }
  out.push_back(input);
  out.resize(4);
  return out;
}

// One folder for the whole run, on a memory disk where there is one, so that
// the hand-off's flushes cost nothing; removed when the run ends.
struct ScratchFolder {
  ScratchFolder() {
    std::string pattern = (std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/vornal-fuzz-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

const std::filesystem::path& folder() {
  static const ScratchFolder scratch;
  return scratch.path;
}

void lay(std::string_view name, std::string_view content) {
  std::ofstream out(folder() / std::string(name), std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

void purePartsReadOrFail(const std::vector<std::string_view>& files) {
  game::HandOff handOff;
  game::Character character;
  try {
    game::readConfiguration(files[0], handOff);
  } catch (const console::FatalError&) {
  }
  try {
    game::readGameData(files[1], handOff);
  } catch (const console::FatalError&) {
  }
  try {
    game::readCharacterFile(files[2], character, handOff);
  } catch (const console::FatalError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> input = parts(std::string_view(reinterpret_cast<const char*>(data), size));
  purePartsReadOrFail(input);

  std::filesystem::remove_all(folder());
  std::filesystem::create_directories(folder());
  lay(game::kConfigFile, input[0]);
  lay(game::kGameDataFile, input[1]);
  lay(game::kCharacterFile, input[2]);

  console::Headless keys(input[3].substr(0, kMaxKeys));
  console::Console console(keys);
  const console::FileStore files(folder());
  combat::Game game(console, files);
  try {
    combat::runCombat(game, "/KV_COMBAT");
  } catch (const console::FatalError& error) {
    // A file that failed to read is still there (a write failure cannot
    // happen here: the folder is ours).
    if (error.reason != "File not found" && !files.exists(error.file)) std::abort();
    return 0;
  }
  // Ended through the hand-off: both files written whole, and readable.
  if (!files.exists(game::kOptionsFile) || !files.exists(game::kCharacterFile)) std::abort();
  try {
    game::Character back;
    game::HandOff texts;
    game::readCharacterFile(files.read(game::kCharacterFile), back, texts);
    game::readOptions(files.read(game::kOptionsFile));
    if (files.exists(game::kSaveFile)) game::readSaveFile(files.read(game::kSaveFile));
  } catch (const console::FatalError&) {
    std::abort();  // the game wrote a file it refuses
  }
  return 0;
}
