// Temporary folders for tests.
#include "temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vornal-test-XXXXXX").string();
  // mkdtemp writes the unique name over the six X's in place, so the pattern must be a writable
  // string and is kept as the path only afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // With an error code a failed removal is ignored; an exception leaving a destructor would end
  // the program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempFolder::write(std::string_view name, std::string_view content) const {
  std::ofstream out(path_ / std::string(name), std::ios::binary);
  out << content;
}

std::string TempFolder::read(std::string_view name) const {
  // A file that cannot be opened reads as an empty string; has() tells the two apart.
  std::ifstream in(path_ / std::string(name), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool TempFolder::has(std::string_view name) const { return std::filesystem::exists(path_ / std::string(name)); }

}  // namespace testing_support
