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
  // prints its fatal message there). While it runs, the terminal's interrupt,
  // quit and suspend keys are the child's: the launcher waits for it to end
  // and looks at what it left, stops when the child stops and continues it
  // when continued itself. A child whose launcher dies gets a hang-up.
  RunResult run(std::string_view program, std::string_view token, const std::filesystem::path& gameFolder) override;

 private:
  std::filesystem::path programsFolder_;
};

}  // namespace zuvav
