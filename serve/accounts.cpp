// Reading and replacing the accounts file.
#include "accounts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

#include "console/system_calls.h"
#include "password.h"
#include "player_name.h"

namespace serve {
namespace {

[[noreturn]] void failWith(const std::filesystem::path& file, const std::string& what) {
  throw AccountsError(file.string() + ": " + what);
}

std::string systemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

void flushFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Accounts::Accounts(std::filesystem::path file) : file_(std::move(file)) {
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    if (!std::filesystem::exists(file_)) return;
    failWith(file_, "cannot be read");
  }
  if (std::filesystem::file_size(file_) > kMaxFileSize) failWith(file_, "too large");
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = "line " + std::to_string(number);
    if (number == 1) {
      if (line != kFormatLine) failWith(file_, where + ": not an accounts file");
      continue;
    }
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) failWith(file_, where + ": no tab between the name and the hash");
    const std::string name = line.substr(0, tab);
    // Only what keeps the folders safe: a name taken under the launcher's
    // older rules stays a player's name when they grow tighter.
    const std::optional<PlayerName> checked = checkStoredName(name);
    if (!checked) failWith(file_, where + ": not a player's name");
    Account account{name, line.substr(tab + 1)};
    if (!password::isHash(account.hash)) failWith(file_, where + ": not an Argon2id hash");
    if (!accounts_.emplace(checked->key, std::move(account)).second) {
      failWith(file_, where + ": a second account for the same name");
    }
  }
  if (number == 0) failWith(file_, "empty");
}

const Account* Accounts::find(std::string_view key) const {
  const auto found = accounts_.find(key);
  return found == accounts_.end() ? nullptr : &found->second;
}

void Accounts::add(const Account& account) {
  const std::string key = nameKey(account.name);
  auto [where, added] = accounts_.emplace(key, account);
  if (!added) throw AccountsError("the name is taken");
  try {
    write();
  } catch (...) {
    accounts_.erase(where);
    throw;
  }
}

void Accounts::write() const {
  std::string content(kFormatLine);
  content += '\n';
  for (const auto& [key, account] : accounts_) content += account.name + '\t' + account.hash + '\n';

  std::string temporary = (file_.parent_path() / (file_.filename().string() + ".XXXXXX")).string();
  // mkstemp makes the file readable and writable by its owner only.
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) failWith(file_, systemError("cannot create a temporary file"));
  std::string why;
  if (!console::writeAll(fd, content)) {
    why = systemError("cannot write");
  } else if (::fsync(fd) != 0) {
    why = systemError("cannot flush");
  }
  if (::close(fd) != 0 && why.empty()) why = systemError("cannot close");
  if (why.empty() && ::rename(temporary.c_str(), file_.c_str()) != 0) why = systemError("cannot replace");
  if (!why.empty()) {
    ::unlink(temporary.c_str());
    failWith(file_, why);
  }
  flushFolder(file_.parent_path());
}

}  // namespace serve
