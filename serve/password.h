// Passwords are kept only as Argon2id hashes (libsodium's string form,
// which carries its own salt and cost). Checking one takes the same time
// whether the player exists or not: an unknown name is checked against a
// hash of a random password made at start-up.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace serve::password {

// The cost of one hash: libsodium's "interactive" level by default (about
// 64 MiB and a tenth of a second here); hosts may raise it.
struct Cost {
  unsigned long long operations;
  std::size_t memoryBytes;
};
Cost interactiveCost();

// Starts libsodium; false when it cannot (no random source).
bool start();

// The Argon2id hash of the password. Throws std::runtime_error when memory
// for it cannot be had.
std::string hash(std::string_view password, Cost cost);

// Whether the password matches the hash; false for anything that is not
// an Argon2id hash.
bool matches(const std::string& hash, std::string_view password);

// True when the text has the form of an Argon2id hash.
bool isHash(std::string_view text);

// A hash of a random password, to check unknown names against.
const std::string& decoyHash(Cost cost);

}  // namespace serve::password
