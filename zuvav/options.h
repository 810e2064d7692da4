// The launcher's command line and the game folder it keeps the files in.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuvav {

struct Options {
  bool help = false;
  bool version = false;                                 // --version
  bool scores = false;                                  // --scores
  std::optional<std::filesystem::path> gameFolder;      // --dir
  std::optional<std::filesystem::path> programsFolder;  // --programs
  std::optional<std::string> folderName;                // --folder-name: how the screens name the folder
  std::string error;                                    // a bad command line, said why
};

// --dir DIR, --programs DIR, --folder-name NAME (also as --dir=DIR), --help
// or -h, --version, --scores.
Options parseOptions(const std::vector<std::string>& arguments);

// $XDG_DATA_HOME/vornal-keeper when that is an absolute path, else
// $HOME/.local/share/vornal-keeper; nothing when neither can be used.
std::optional<std::filesystem::path> defaultGameFolder(const char* xdgDataHome, const char* home);

// What --help prints: the options, the folder and the files kept in it.
std::string helpText();

// What --version prints: the game's name and version, one line.
std::string versionText();

}  // namespace zuvav
