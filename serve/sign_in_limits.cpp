// Both counts of a sign-in in one transaction.
#include "sign_in_limits.h"

namespace serve {

// Checks and counts an attempt for address and name inside one database write, so two processes
// sharing the file cannot both take the last attempt left.
SignInLimits::SignInLimits(Database& db, WallClock clock)
    : db_(db),
      perAddress_(db, clock, "address", {kTriesPerAddress, kTriesWindow, kMaxCountedAddresses}),
      perName_(db, clock, "name", {kTriesPerName, kTriesWindow, kMaxCountedNames}) {}

bool SignInLimits::take(std::string_view address, const std::optional<std::string>& nameKey) {
  return db_.write([&] {
    // Both are asked before either is counted: a name whose 10 are used refuses without costing
    // the address one of its 30.
    if (!perAddress_.allows(address) || (nameKey && !perName_.allows(*nameKey))) return false;
    perAddress_.count(address);
    if (nameKey) perName_.count(*nameKey);
    return true;
  });
}

void SignInLimits::succeeded(std::string_view address, const std::optional<std::string>& nameKey) {
  db_.write([&] {
    perAddress_.giveBack(address);
    if (nameKey) perName_.clear(*nameKey);
  });
}

}  // namespace serve
