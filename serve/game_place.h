// Where a game is, for the lobby, as the host can tell without trusting
// anything the game writes: which program of the game runs now (the
// launcher's child, by its name in /proc: the title or a fight), and, in
// the launcher's own screens, whether it has marked the character as in
// town since the game began (TOWN.DAT made anew, by its identity, never
// its content); else it is at the start menu (or a screen reached from it).
// The character's name, class and level are read from the game folder's
// character file (CHARACTR.BAK, or its kept copy during a fight) with the
// game's own reader, bounded, and left out when the file is not whole.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace serve {

// TOWN.DAT's identity, or nothing when there is none.
struct FileMark {
  ino_t inode = 0;
  std::int64_t modified = 0;
  bool operator==(const FileMark&) const = default;
};
std::optional<FileMark> townMark(const std::filesystem::path& folder);

struct GamePlace {
  std::string place;  // "title", "fight", "town", "start menu"
  std::optional<std::string> character;
  std::optional<std::string> className;
  std::optional<float> level;
};

// `townAtStart` is TOWN.DAT's identity when the game began.
GamePlace placeOf(pid_t launcher, const std::filesystem::path& folder, const std::optional<FileMark>& townAtStart);

// The name of the program the launcher runs now, empty when none (from
// /proc/PID/task/PID/children and each child's comm).
std::string runningProgram(pid_t launcher);

}  // namespace serve
