// Running one of the game's programs: the launcher asks for a program by
// name with its launch token; the real runner starts a child process, tests
// put in one that acts on the game folder themselves.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zuvav {

inline constexpr std::string_view kTitleProgram = "title";
inline constexpr std::string_view kCombatProgram = "combat";

struct RunResult {
  bool started = false;     // false: the program could not be run at all
  int exitStatus = 0;       // when it ended by itself
  int signal = 0;           // the signal that ended it, or 0
  std::string errorOutput;  // what it wrote on its standard error
  bool succeeded() const { return started && signal == 0 && exitStatus == 0; }
};

class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // Runs the program with the token as its whole command line and the game
  // folder as its current directory, and waits for it to end. The program
  // has the terminal to itself meanwhile.
  virtual RunResult run(std::string_view program, std::string_view token, const std::filesystem::path& gameFolder) = 0;
};

}  // namespace zuvav
