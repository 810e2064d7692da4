// The accounts file: one line per player, the name and the Argon2id hash of
// the password, separated by a tab (names hold no tab), under a first line
// that names the format. The file is only ever replaced whole: written to
// a temporary file beside it (readable by the host's own user only),
// flushed, renamed over the old one, and the folder flushed. The host is
// its only writer while it runs; it reads it once at start-up.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace serve {

struct Account {
  std::string name;  // as the player signed up: also the game folder's name
  std::string hash;  // Argon2id, libsodium's string form
};

struct AccountsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Accounts {
 public:
  static constexpr std::string_view kFormatLine = "vornal-keeper accounts 1";
  static constexpr std::size_t kMaxFileSize = 64 << 20;

  // Reads the file; a missing file is no accounts yet. Throws AccountsError
  // naming the line for anything else that is wrong with it, so that a
  // damaged file is never written over.
  explicit Accounts(std::filesystem::path file);

  // The account of a name key (see nameKey), or nothing.
  const Account* find(std::string_view key) const;
  std::size_t size() const { return accounts_.size(); }

  // Adds the account and replaces the file; on failure the account is not
  // added, the old file stays whole, and AccountsError tells why.
  void add(const Account& account);

 private:
  void write() const;

  std::filesystem::path file_;
  std::map<std::string, Account, std::less<>> accounts_;  // by name key
};

}  // namespace serve
