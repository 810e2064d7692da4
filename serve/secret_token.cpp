// Tokens from libsodium's random source, checked by the hash of their
// secret half.
#include "secret_token.h"

#include <sodium.h>

#include <array>

namespace serve::token {
namespace {

// This alphabet has no dot, so a dot can only be the divider between the two halves.
constexpr int kBase64 = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
using Validator = std::array<unsigned char, kValidatorBytes>;

// The encoded length counts a terminating zero: 16 bytes need 23, of which 22 stay in the string.
std::string toBase64(const unsigned char* bytes, std::size_t size) {
  std::string out(sodium_base64_ENCODED_LEN(size, kBase64), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes, size, kBase64);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

// Succeeds only if the text decodes to exactly N bytes and is used up to its end, so neither a
// short half nor trailing characters pass.
template <std::size_t N>
bool fromBase64(std::string_view text, std::array<unsigned char, N>& out) {
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end, kBase64) != 0) {
    return false;
  }
  return length == N && end == text.data() + text.size();
}

// An unkeyed 32-byte hash. make and parse both go through here, which is what makes their results
// comparable.
std::string hashOf(const Validator& validator) {
  std::array<unsigned char, 32> out{};
  crypto_generichash(out.data(), out.size(), validator.data(), validator.size(), nullptr, 0);
  return std::string(reinterpret_cast<const char*>(out.data()), out.size());
}

}  // namespace

// 22 characters for the selector, 1 for the dot and 43 for the validator: 66.
std::size_t length() {
  return (sodium_base64_ENCODED_LEN(kSelectorBytes, kBase64) - 1) + 1 +
         (sodium_base64_ENCODED_LEN(kValidatorBytes, kBase64) - 1);
}

Made make() {
  std::array<unsigned char, kSelectorBytes> selector{};
  Validator validator{};
  randombytes_buf(selector.data(), selector.size());
  randombytes_buf(validator.data(), validator.size());
  Made made{toBase64(selector.data(), selector.size()) + "." + toBase64(validator.data(), validator.size()),
            std::string(reinterpret_cast<const char*>(selector.data()), selector.size()), hashOf(validator)};
  // The raw validator is wiped once its text and hash are made; parse does the same after hashing.
  sodium_memzero(validator.data(), validator.size());
  return made;
}

// The length is tested first, so an overlong cookie is turned away before any decoding. A second
// dot fails in fromBase64.
std::optional<Parsed> parse(std::string_view text) {
  if (text.size() != length()) return std::nullopt;
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::array<unsigned char, kSelectorBytes> selector{};
  Validator validator{};
  if (!fromBase64(text.substr(0, dot), selector) || !fromBase64(text.substr(dot + 1), validator)) return std::nullopt;
  Parsed parsed{std::string(reinterpret_cast<const char*>(selector.data()), selector.size()), hashOf(validator)};
  sodium_memzero(validator.data(), validator.size());
  return parsed;
}

// sodium_memcmp reads the same number of bytes from both, so the sizes must agree first.
bool sameHash(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace serve::token
