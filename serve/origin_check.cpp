// The origin check.
#include "origin_check.h"

#include <array>

#include "player_name.h"

namespace serve {
namespace {

// Compares without regard to ASCII case. nameKey keeps the length, so texts of different sizes can
// be turned down before either is copied.
bool sameText(std::string_view a, std::string_view b) { return a.size() == b.size() && nameKey(a) == nameKey(b); }

// The whole Host header must match, port included: with port 8080, "LOCALHOST:8080" passes, while
// "localhost" and "localhost:80" do not.
bool isLoopbackHost(std::string_view host, unsigned short port) {
  constexpr std::array<std::string_view, 3> kLoopbackNames = {"127.0.0.1", "localhost", "[::1]"};
  const std::string withPort = ":" + std::to_string(port);
  for (const std::string_view name : kLoopbackNames) {
    if (sameText(host, std::string(name) + withPort)) return true;
    // Browsers leave out the port they would use anyway.
    if (port == 80 && sameText(host, name)) return true;
  }
  return false;
}

}  // namespace

bool originAllowed(const OriginPolicy& policy, std::string_view hostHeader, std::string_view originHeader) {
  if (originHeader.empty() || hostHeader.empty()) return false;
  // With a public origin set, the Host header only has to be present; its value and the loopback
  // rule no longer count.
  if (!policy.publicOrigin.empty()) return sameText(originHeader, policy.publicOrigin);
  if (policy.loopbackOnly && !isLoopbackHost(hostHeader, policy.port)) return false;
  return sameText(originHeader, "http://" + std::string(hostHeader));
}

}  // namespace serve
