// The keeper's commands on the accounts, `zuvav-serve accounts --data DIR
// list | remove NAME | password NAME | lock NAME | unlock NAME`, run while
// the host runs or not: they open the same database, and the host sees
// their changes within a second (see Host::endGamesOfClosedAccounts).
//
// Removing an account, locking it or giving it a new password ends the
// player's sessions in the same transaction, and the host then hangs
// their game up, so that the character is handed off. Removing also
// forgets the account's device cookies; so does a new password, since
// those browsers were trusted under the old one. A removed account's game
// folder stays where it is until the name is signed up again (see
// new_account.h).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "password.h"

namespace serve {

// Runs the command (its words after the options); returns the exit status:
// 0 done, 1 refused or failed (said on `errors`), 2 a wrong command line.
// A new password is read from the standard input: without echo, and twice,
// when that is a terminal; one line otherwise.
int runAccountsCommand(const std::filesystem::path& data, const std::vector<std::string>& words, password::Cost cost,
                       std::FILE* out, std::FILE* errors);

}  // namespace serve
