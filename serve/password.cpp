// Argon2id through libsodium.
#include "password.h"

#include <sodium.h>

#include <array>
#include <mutex>
#include <stdexcept>

namespace serve::password {

Cost interactiveCost() { return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE}; }

// sodium_init gives 0 the first time, 1 when it already ran and -1 on failure, so a repeated start
// still counts as success.
bool start() { return sodium_init() >= 0; }

std::string hash(std::string_view password, Cost cost) {
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(), cost.operations, cost.memoryBytes,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw std::runtime_error("not enough memory to hash a password");
  }
  // The library ends its text with a NUL, so building from the pointer drops the unused rest of
  // the array.
  return std::string(out.data());
}

// Checks the form only: prefix, length and alphabet. crypto_pwhash_STRBYTES counts the closing
// NUL, hence a text of that size is already too long. The alphabet has no NUL, so matches() can
// pass c_str() without the text being cut short.
bool isHash(std::string_view text) {
  constexpr std::string_view prefix = crypto_pwhash_argon2id_STRPREFIX;
  if (!text.starts_with(prefix) || text.size() >= crypto_pwhash_STRBYTES) return false;
  for (const char c : text) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' ||
                         c == '=' || c == ',' || c == '+' || c == '/';
    if (!allowed) return false;
  }
  return true;
}

bool matches(const std::string& hash, std::string_view password) {
  if (!isHash(hash)) return false;
  // libsodium recomputes the hash and compares it in constant time.
  return crypto_pwhash_argon2id_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

// The first call makes the hash and fixes its cost; later calls return the same string whatever
// cost they pass. Callers arriving meanwhile wait in call_once, and if hashing throws, the next
// call tries again.
const std::string& decoyHash(Cost cost) {
  static std::once_flag once;
  static std::string decoy;
  std::call_once(once, [&] {
    std::array<unsigned char, 32> random{};
    randombytes_buf(random.data(), random.size());
    decoy = hash(std::string_view(reinterpret_cast<const char*>(random.data()), random.size()), cost);
    sodium_memzero(random.data(), random.size());
  });
  return decoy;
}

}  // namespace serve::password
