// The launcher's command line.
#include "options.h"

#include <array>

#include "game/option_value.h"
#include "zuvav/game_build.h"

namespace zuvav {
namespace {

// Turns the command line into an Options value, works out the default game folder and supplies the
// texts of --help and --version. Parsing goes once from left to right and stops at the first
// error, which it leaves in the result instead of printing or throwing. Flags seen before the
// error stay set, so the caller has to look at `error` before anything else, as main does. Nothing
// here touches the disk: folders are only named, not tested or made.
constexpr std::string_view kFolderName = "vornal-keeper";

// Pairs an option's name with the Options field it fills; the pointer to member lets one function
// serve every row of the table.
struct FolderOption {
  std::string_view name;
  std::optional<std::filesystem::path> Options::*target;
};
// A further folder option needs a field in Options, a row here and a larger array size; the
// parsing loop then finds it by itself.
constexpr std::array<FolderOption, 2> kFolderOptions = {{
    {"--dir", &Options::gameFolder},
    {"--programs", &Options::programsFolder},
}};

// Takes the folder of "--name DIR" or "--name=DIR"; returns whether the argument was this option.
bool takeFolderOption(const FolderOption& option, const std::vector<std::string>& arguments, std::size_t& i,
                      Options& out) {
  // `i` goes by reference because in the form "--dir DIR" the folder is an argument of its own,
  // which the parsing loop must not meet again as an option.
  const std::optional<std::string> value = game::optionValue(option.name, arguments, i);
  if (!value) return false;
  // For "--dir=" the error is set and the function still returns true, so that parseOptions does
  // not put "unknown option" in its place.
  if (value->empty()) {
    out.error = std::string(option.name) + " needs a folder";
  } else {
    // A repeated option overwrites the earlier one: "--dir=a --dir=b" leaves b.
    out.*option.target = *value;
  }
  return true;
}

}  // namespace

Options parseOptions(const std::vector<std::string>& arguments) {
  Options out;
  // The test of `error` keeps the first complaint: of "--bad --worse" only "--bad" is reported.
  for (std::size_t i = 0; i < arguments.size() && out.error.empty(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      out.help = true;
      continue;
    }
    if (argument == "--version") {
      out.version = true;
      continue;
    }
    if (argument == "--scores") {
      out.scores = true;
      continue;
    }
    // Handled outside the table because its value is a text for the screens, not a path.
    if (const std::optional<std::string> name = game::optionValue("--folder-name", arguments, i)) {
      if (name->empty()) out.error = "--folder-name needs a name";
      // An empty name is stored as well, but `error` is then set, and main ends before it uses the
      // name.
      out.folderName = *name;
      continue;
    }
    bool taken = false;
    for (const FolderOption& option : kFolderOptions) {
      if (takeFolderOption(option, arguments, i, out)) {
        taken = true;
        break;
      }
    }
    // Plain words end here too, as the launcher takes no arguments but options: "foo" gives
    // "unknown option: foo".
    if (!taken) out.error = "unknown option: " + argument;
  }
  return out;
}

// Takes what getenv returned, so either pointer may be null. An empty XDG_DATA_HOME fails the test
// for a slash just as a relative one does: with "data" there and HOME as "/home/x" the result is
// "/home/x/.local/share/vornal-keeper".
std::optional<std::filesystem::path> defaultGameFolder(const char* xdgDataHome, const char* home) {
  // A relative XDG_DATA_HOME is invalid and is passed over.
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return std::filesystem::path(xdgDataHome) / kFolderName;
  if (home != nullptr && home[0] != '\0') return std::filesystem::path(home) / ".local" / "share" / kFolderName;
  return std::nullopt;
}

std::string helpText() {
  // A raw string, printed just as it is laid out here. It is split in two so that the build's own
  // path can be put in between. The default folders are written out in the text and have to be
  // changed together with kFolderName.
  return R"(Usage: zuvav [--dir DIR] [--folder-name NAME] [--programs DIR]
       zuvav [--dir DIR] --scores
       zuvav --help | --version

Starts Vornal Keeper: shows the title, then the start menu (continue, load
the saved game, a new character, how to play, the hall of fame), then runs
the fights, with the town and its shop between them.

Options:
  --dir DIR        keep the game's files in DIR (created when missing).
                   Default: $XDG_DATA_HOME/vornal-keeper, or
                   ~/.local/share/vornal-keeper without XDG_DATA_HOME.
  --folder-name NAME
                   call the game folder NAME on the screens instead of
                   showing its path (a host for many players names each
                   player's game so).
  --programs DIR   run the title and combat programs found in DIR.
                   Default: where the install put them, )" +
         std::string(build::kProgramsFromLauncher) + R"(
                   from zuvav's folder, else zuvav's own folder.
  --scores         print the hall of fame, best first, and end.
  -h, --help       show this text.
  --version        show the game's name and version.

Files in the game's folder:
  CHARACTR.BAK   the character between programs; a quit keeps it, and the
                 next start goes on with it.
  CHARACTR.KEP   a copy of the character taken before each fight; it brings
                 the character back if combat was cut off (a crash, a closed
                 terminal) before it could write CHARACTR.BAK.
  VORNAL1.SAV    the game saved with S during a fight; L in the start menu
                 loads it.
  TOWN.DAT       there while the character waits in the town: the next
                 start goes on there.
  SCORES.DAT     the hall of fame: one line for each character that died
                 or was replaced.
  SCORES.NEW     there while records wait for the hall of fame, which
                 could not take them when they were made: every start
                 tries again.
  VORNAL1.CFG    the screen size for combat (written before each fight).
  GAMEDATA.TMP   the game's texts and switches for combat (written before
                 each fight, deleted by combat).
  GAMEDATA.KEP   the same texts, kept: before each fight GAMEDATA.TMP is
                 made a second name of this file.
  OPTIONS.DAT    what combat names as the next step: QUIT, TOWN or DEAD.

Environment:
  ESCDELAY       milliseconds a lone Esc waits for the rest of a key before
                 it counts as Esc (default 100); raise it on a slow link.
  NO_COLOR       when set and not empty, no colour is sent.
  TERM           the terminal's type; one that cannot place the cursor
                 (dumb) is refused.
)";
}

std::string versionText() {
  // The line end belongs to the text because main prints it with fputs, which adds none.
  return std::string(build::kGameName) + " " + std::string(build::kVersion) + "\n";
}

}  // namespace zuvav
