// The real runner: the game's programs as child processes.
#pragma once

#include <filesystem>

#include "program_runner.h"

namespace zuvav {

class PosixRunner final : public ProgramRunner {
 public:
  // The folder that holds the programs.
  explicit PosixRunner(std::filesystem::path programsFolder) : programsFolder_(std::move(programsFolder)) {}

  // The child shares the terminal; its standard error is captured (combat
  // prints its fatal message there). While it runs, the terminal's interrupt
  // and quit keys reach only the child: the launcher waits for it to end
  // and looks at what it left.
  RunResult run(std::string_view program, std::string_view token, const std::filesystem::path& gameFolder) override;

 private:
  std::filesystem::path programsFolder_;
};

}  // namespace zuvav
