// Signing in over ssh. An ssh server runs this as the ForceCommand of one
// shared system account: it asks for the player's name and password on the
// terminal (the same accounts as the web page, checked the same way and
// limited by the same counts, kept in a file since every login is a
// process of its own), then becomes the player's game on that terminal.
// Whatever command the ssh client asked for is ignored.
#pragma once

#include <filesystem>

#include "password.h"

namespace serve {

inline constexpr int kSshTries = 3;

// Runs the sign-in on the standard input and output; on success it does
// not return (the game takes the process over). Returns the exit status
// otherwise.
int runSshLogin(const std::filesystem::path& data, const std::filesystem::path& launcher, password::Cost cost);

}  // namespace serve
