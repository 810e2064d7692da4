// Session tokens: made with libsodium's random source, checked by the hash
// of their secret half in constant time.
#include "sessions.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace serve {
namespace {

constexpr int kBase64 = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

std::string toBase64(const unsigned char* bytes, std::size_t size) {
  std::string out(sodium_base64_ENCODED_LEN(size, kBase64), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes, size, kBase64);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

template <std::size_t N>
bool fromBase64(std::string_view text, std::array<unsigned char, N>& out) {
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end, kBase64) != 0) {
    return false;
  }
  return length == N && end == text.data() + text.size();
}

std::array<unsigned char, 32> hashOf(const std::array<unsigned char, Sessions::kValidatorBytes>& validator) {
  std::array<unsigned char, 32> out{};
  crypto_generichash(out.data(), out.size(), validator.data(), validator.size(), nullptr, 0);
  return out;
}

}  // namespace

Sessions::Sessions(Clock clock, std::chrono::seconds lifetime, std::size_t maxSessions)
    : clock_(std::move(clock)), lifetime_(lifetime), maxSessions_(maxSessions) {}

std::size_t Sessions::tokenLength() {
  return (sodium_base64_ENCODED_LEN(kSelectorBytes, kBase64) - 1) + 1 +
         (sodium_base64_ENCODED_LEN(kValidatorBytes, kBase64) - 1);
}

std::optional<std::string> Sessions::open(std::string_view playerKey) {
  expire();
  const std::string key(playerKey);
  if (std::count_if(sessions_.begin(), sessions_.end(), [&](const auto& s) { return s.second.playerKey == key; }) >=
      static_cast<std::ptrdiff_t>(kMaxPerPlayer)) {
    dropOldestOf(key);
  }
  if (sessions_.size() >= maxSessions_) return std::nullopt;
  std::array<unsigned char, kSelectorBytes> selector{};
  std::array<unsigned char, kValidatorBytes> validator{};
  Selector chosen;
  do {
    randombytes_buf(selector.data(), selector.size());
    chosen.assign(reinterpret_cast<const char*>(selector.data()), selector.size());
  } while (sessions_.count(chosen) != 0);
  randombytes_buf(validator.data(), validator.size());
  sessions_.emplace(chosen, Session{key, hashOf(validator), clock_()});
  std::string token = toBase64(selector.data(), selector.size()) + "." + toBase64(validator.data(), validator.size());
  sodium_memzero(validator.data(), validator.size());
  return token;
}

std::optional<Sessions::Parsed> Sessions::parse(std::string_view token) {
  if (token.size() != tokenLength()) return std::nullopt;
  const std::size_t dot = token.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::array<unsigned char, kSelectorBytes> selector{};
  Parsed parsed;
  if (!fromBase64(token.substr(0, dot), selector) || !fromBase64(token.substr(dot + 1), parsed.validator)) {
    return std::nullopt;
  }
  parsed.selector.assign(reinterpret_cast<const char*>(selector.data()), selector.size());
  return parsed;
}

const Sessions::Session* Sessions::live(const Parsed& parsed) const {
  const auto found = sessions_.find(parsed.selector);
  if (found == sessions_.end()) return nullptr;
  const Session& session = found->second;
  const auto hash = hashOf(parsed.validator);
  if (sodium_memcmp(hash.data(), session.validatorHash.data(), hash.size()) != 0) return nullptr;
  if (clock_() - session.opened >= lifetime_) return nullptr;
  return &session;
}

std::optional<std::string> Sessions::check(std::string_view token) const {
  const std::optional<Parsed> parsed = parse(token);
  if (!parsed) return std::nullopt;
  const Session* session = live(*parsed);
  if (session == nullptr) return std::nullopt;
  return session->playerKey;
}

void Sessions::close(std::string_view token) {
  const std::optional<Parsed> parsed = parse(token);
  if (parsed && live(*parsed) != nullptr) sessions_.erase(parsed->selector);
}

void Sessions::expire() {
  const TimePoint now = clock_();
  std::erase_if(sessions_, [&](const auto& entry) { return now - entry.second.opened >= lifetime_; });
}

void Sessions::dropOldestOf(const std::string& playerKey) {
  auto oldest = sessions_.end();
  for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
    if (it->second.playerKey == playerKey && (oldest == sessions_.end() || it->second.opened < oldest->second.opened)) {
      oldest = it;
    }
  }
  if (oldest != sessions_.end()) sessions_.erase(oldest);
}

}  // namespace serve
