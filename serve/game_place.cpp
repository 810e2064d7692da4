// Telling where a game is.
#include "game_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>

#include "fame_watch.h"
#include "game/handoff_files.h"

namespace serve {
namespace {

constexpr std::string_view kTownFile = "TOWN.DAT";
constexpr std::string_view kKeptCharacterFile = "CHARACTR.KEP";
// A character file is a few hundred bytes; anything larger is not one.
constexpr std::size_t kMaxCharacterBytes = 64 * 1024;

// A program's comm name in /proc and the word shown for it; a name not listed here leaves
// placeOf() to choose between town and start menu.
struct ProgramPlace {
  std::string_view program;
  std::string_view place;
};
constexpr std::array<ProgramPlace, 2> kProgramPlaces = {{{"title", "title"}, {"combat", "fight"}}};

// An unreadable or missing file gives an empty line, which is how runningProgram() notices a child
// that has gone between two reads.
std::string firstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::optional<game::Character> characterIn(const std::filesystem::path& folder) {
  // The folder is opened once, and not when its last part is a symbolic link, so both files are
  // looked for in the same folder.
  const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return std::nullopt;
  std::optional<game::Character> found;
  // The first file that parses wins; one that cannot be had, or that makes the reader throw,
  // passes the turn to the next.
  for (const std::string_view file : {game::kCharacterFile, kKeptCharacterFile}) {
    const std::optional<std::string> content = readBoundedFile(dir, file, kMaxCharacterBytes);
    if (!content) continue;
    try {
      game::Character character;
      game::HandOff handOff;
      game::readCharacterFile(*content, character, handOff, file);
      found = character;
      break;
    } catch (const std::exception&) {
    }
  }
  ::close(dir);
  return found;
}

}  // namespace

std::optional<FileMark> townMark(const std::filesystem::path& folder) {
  struct stat info {};
  // lstat does not follow links, so a symbolic link of that name gives no mark.
  if (::lstat((folder / kTownFile).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // Whole nanoseconds: 2 s and 5 ns become 2000000005.
  return FileMark{info.st_ino, static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

std::string runningProgram(pid_t launcher) {
  const std::string pid = std::to_string(launcher);
  std::istringstream children(firstLine("/proc/" + pid + "/task/" + pid + "/children"));
  std::string child;
  while (children >> child) {
    const std::string name = firstLine("/proc/" + child + "/comm");
    if (!name.empty()) return name;
  }
  return {};
}

GamePlace placeOf(pid_t launcher, const std::filesystem::path& folder, const std::optional<FileMark>& townAtStart) {
  GamePlace place{"start menu", std::nullopt, std::nullopt, std::nullopt};
  const std::string program = runningProgram(launcher);
  bool known = false;
  for (const ProgramPlace& p : kProgramPlaces) {
    if (program == p.program) {
      place.place = p.place;
      known = true;
    }
  }
  if (!known) {
    const std::optional<FileMark> town = townMark(folder);
    // With no mark at the start, any mark now means town; a file left from an earlier game equals
    // townAtStart and keeps the place at the start menu.
    if (town && town != townAtStart) place.place = "town";
  }
  if (const std::optional<game::Character> character = characterIn(folder)) {
    place.character = character->name;
    place.className = character->className;
    place.level = character->level;
  }
  return place;
}

}  // namespace serve
