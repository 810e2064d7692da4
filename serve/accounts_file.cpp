// Reading the accounts file of older hosts.
#include "accounts_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>

#include "password.h"
#include "player_name.h"

namespace serve {
namespace {

// Moves an older host's text file of accounts into the database once, and sets the file aside.
// moveAccountsFile is the way in: inside one write transaction it looks for a fact saying the move
// is done, has readAccountsFile parse and check the whole file, adds the accounts and records the
// fact. Only after that commit is the file renamed, so a stop at any point leaves either the old
// state or a finished move whose rename is still due. Errors leave as AccountsError with the
// file's path in front.
[[noreturn]] void failWith(const std::filesystem::path& file, const std::string& what) {
  throw AccountsError(file.string() + ": " + what);
}

// Databases that have been through the move hold this exact text, so changing it would make them
// look unmoved.
constexpr std::string_view kMovedFact = "accounts file moved";

bool hasFact(Database& db, std::string_view name) {
  Query fact = db.query("SELECT 1 FROM facts WHERE name = ?1");
  fact.with(name);
  return fact.next();
}

void flushFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Flushing only makes the rename last through a power cut. If the rename is lost, the next start
  // finds the fact and renames again, so a failure here is let pass.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::vector<Account> readAccountsFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) failWith(file, "cannot be read");
  std::error_code error;
  if (std::filesystem::file_size(file, error) > kMaxAccountsFileSize || error) failWith(file, "too large");
  std::vector<Account> accounts;
  // Holds keys rather than names, so two spellings that share a key, such as "Bob" and "bob",
  // count as one account given twice.
  std::set<std::string> keys;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = "line " + std::to_string(number);
    if (number == 1) {
      if (line != kAccountsFormatLine) failWith(file, where + ": not an accounts file");
      continue;
    }
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) failWith(file, where + ": no tab between the name and the hash");
    const std::string name = line.substr(0, tab);
    // Only what keeps the folders safe: a name taken under the launcher's
    // older rules stays a player's name when they grow tighter.
    const std::optional<PlayerName> checked = checkStoredName(name);
    if (!checked) failWith(file, where + ": not a player's name");
    Account account{name, line.substr(tab + 1), false, 0, std::nullopt};
    if (!password::isHash(account.hash)) failWith(file, where + ": not an Argon2id hash");
    if (!keys.insert(checked->key).second) failWith(file, where + ": a second account for the same name");
    accounts.push_back(std::move(account));
  }
  // Only a file of zero bytes gets here with no line read; the format line alone is a valid file
  // with no accounts.
  if (number == 0) failWith(file, "empty");
  return accounts;
}

std::size_t moveAccountsFile(Database& db, const std::filesystem::path& data) {
  const std::filesystem::path file = data / kAccountsFile;
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) return 0;
  Accounts accounts(db);
  const std::size_t moved = db.write([&]() -> std::size_t {
    // Returning 0 here still goes on to the rename below, which finishes a move that stopped after
    // its commit.
    if (hasFact(db, kMovedFact)) return 0;
    // The whole file is checked before the first account is added.
    const std::vector<Account> found = readAccountsFile(file);
    for (const Account& account : found) {
      if (!accounts.add(account)) failWith(file, "the database already holds an account named " + account.name);
    }
    db.query("INSERT INTO facts (name, value) VALUES (?1, ?2)").with(kMovedFact, std::to_string(found.size())).run();
    return found.size();
  }, Database::Durability::Full);
  const std::filesystem::path backup = data / kAccountsBackup;
  // The commit has to be on disk before this, hence Durability::Full above: otherwise a power cut
  // could keep the rename and lose the accounts.
  if (::rename(file.c_str(), backup.c_str()) != 0) {
    throw AccountsError(file.string() + ": cannot be renamed to " + backup.filename().string() + ": " +
                        std::strerror(errno));
  }
  flushFolder(data);
  return moved;
}

}  // namespace serve
