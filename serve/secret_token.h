// The tokens that sessions and device cookies are made of: a public
// selector that finds the record and a secret validator, both random
// (libsodium), written as URL-safe Base64 around a dot. Only a hash of the
// validator is kept, and it is compared in constant time, so neither a
// lookup's timing nor the database gives a token away.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace serve::token {

inline constexpr std::size_t kSelectorBytes = 16;
inline constexpr std::size_t kValidatorBytes = 32;

struct Made {
  std::string text;           // the cookie's value, given out once
  std::string selector;       // raw bytes
  std::string validatorHash;  // raw bytes
};
Made make();

struct Parsed {
  std::string selector;       // raw bytes
  std::string validatorHash;  // the hash of the validator it carries
};
// Nothing for anything that is not a token's form.
std::optional<Parsed> parse(std::string_view text);

// Whether two validator hashes are the same, in constant time.
bool sameHash(std::string_view a, std::string_view b);

// A token's length: a cookie's value is never longer.
std::size_t length();

}  // namespace serve::token
