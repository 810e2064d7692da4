// Pictures of the game for the README, made from the screen model by the
// programs' own code on the headless front end, with a fixed clock so that
// every run draws the same: the title screen, and a new warrior's first
// blow against the first enemy the real roster sends.
//
//   game_picture title FILE.svg
//   game_picture combat FILE.svg
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <unistd.h>

#include "combat/game_loop.h"
#include "combat/game_state.h"
#include "combat/start_up.h"
#include "console/console.h"
#include "console/files.h"
#include "console/headless.h"
#include "console/vocabulary.h"
#include "game/classes.h"
#include "game/handoff_files.h"
#include "svg_picture.h"
#include "title/title_screen.h"
#include "zuvav/character_creation.h"

namespace {

// Past ten in the evening: the first encounter brings an enemy, and the
// warrior's first blow leaves it standing to strike back.
constexpr float kClock = 79200.5f;
// The keys of the combat picture: past the enemy's announcement, one blow.
constexpr std::string_view kCombatKeys = " F";

// The screen at the program's last key wait, once the keys are used up.
console::Screen lastKeyWait(console::Headless& keys, const std::function<void()>& run) {
  console::Screen shown;
  keys.setClock(kClock);
  keys.onKeyWait([&](const console::Screen& screen) { shown = screen; });
  try {
    run();
  } catch (const console::InputClosed&) {
    // The keys ran out at the picture's moment.
  }
  return shown;
}

console::Screen titlePicture() {
  console::Headless keys;
  console::Console console(keys);
  return lastKeyWait(keys, [&] { title::titleScreen(console, console::launch::kTitleToken); });
}

// A game folder of its own for the fight, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vornal-picture-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

console::Screen combatPicture() {
  const ScratchFolder folder;
  const console::FileStore files(folder.path());
  // The hand-off of a new game, as the launcher writes it for an 80 by 25 terminal.
  game::HandOff handOff;
  handOff.cfgText1 = "VORNAL KEEPER";
  handOff.videoChoice = "2";
  handOff.cfgText3 = "1.01";
  handOff.separatorText = "/";
  handOff.switches.fill("OFF");
  const game::Character warrior = zuvav::newCharacter("Tess", game::kCharacterClasses[0]);
  files.replace(game::kConfigFile, game::configurationContent(handOff));
  files.replace(game::kGameDataFile, game::gameDataContent(handOff));
  files.replace(game::kCharacterFile, game::characterFileContent(warrior, handOff));

  console::Headless keys(kCombatKeys);
  console::Console console(keys);
  combat::Game game(console, files);
  return lastKeyWait(keys, [&] {
    for (combat::Step step = combat::startUp(game, console::launch::kCombatToken); step != combat::Step::End;) {
      step = combat::runStep(game, step);
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view which = argc == 3 ? argv[1] : "";
  if (which != "title" && which != "combat") {
    std::fprintf(stderr, "usage: %s title|combat FILE.svg\n", argv[0]);
    return 2;
  }
  const bool isTitle = which == "title";
  const std::string svg = tools::svgPicture(isTitle ? titlePicture() : combatPicture(),
                                            isTitle ? "Vornal Keeper: the title" : "Vornal Keeper: a fight");
  std::ofstream out(argv[2], std::ios::binary);
  out << svg;
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
