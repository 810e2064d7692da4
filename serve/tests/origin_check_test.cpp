// Which pages may open games: the host's own origin only.
#include "origin_check.h"

#include <gtest/gtest.h>

namespace serve {
namespace {

// Feeds originAllowed() pairs of Host and Origin headers under three kinds of policy: loopback,
// any address, and a fixed public origin. A policy holds the public origin, or an empty string for
// none, then whether the host listens on loopback, then its port. Without a public origin the two
// headers have to agree with each other, and on loopback also with the known names and the port.
TEST(OriginCheckTest, OnLoopbackOnlyTheLoopbackNamesWithThePortPass) {
  const OriginPolicy loopback{"", true, 8080};
  struct Case {
    const char* host;
    const char* origin;
    bool allowed;
  };
  const Case cases[] = {
      {"127.0.0.1:8080", "http://127.0.0.1:8080", true},
      {"localhost:8080", "http://localhost:8080", true},
      {"LOCALHOST:8080", "http://localhost:8080", true},
      {"[::1]:8080", "http://[::1]:8080", true},
      {"127.0.0.1:8080", "http://localhost:8080", false},
      {"127.0.0.1:8080", "https://127.0.0.1:8080", false},
      {"127.0.0.1:8080", "http://evil.example", false},
      {"127.0.0.1:8080", "null", false},
      {"127.0.0.1:8080", "", false},
      {"", "http://127.0.0.1:8080", false},
      {"127.0.0.1:8081", "http://127.0.0.1:8081", false},
      {"127.0.0.1", "http://127.0.0.1", false},
      {"evil.example:8080", "http://evil.example:8080", false},  // a foreign name pointed at 127.0.0.1
      {"127.0.0.1:8080", "http://127.0.0.1:8080.evil.example", false},
  };
  for (const Case& c : cases) EXPECT_EQ(originAllowed(loopback, c.host, c.origin), c.allowed) << c.host << " " << c.origin;
}

TEST(OriginCheckTest, OnOtherAddressesTheOriginMatchesTheHostHeader) {
  // With loopback off a foreign name passes, but the scheme still has to be http.
  const OriginPolicy open{"", false, 8080};
  EXPECT_TRUE(originAllowed(open, "game.example:8080", "http://game.example:8080"));
  EXPECT_FALSE(originAllowed(open, "game.example:8080", "http://evil.example:8080"));
  EXPECT_FALSE(originAllowed(open, "game.example:8080", "https://game.example:8080"));
}

TEST(OriginCheckTest, BehindAProxyOnlyThePublicOriginPasses) {
  const OriginPolicy proxied{"https://game.example", true, 8080};
  EXPECT_TRUE(originAllowed(proxied, "game.example", "https://game.example"));
  // The Host header may be the proxy's inner address, as the Origin alone decides.
  EXPECT_TRUE(originAllowed(proxied, "127.0.0.1:8080", "https://game.example"));
  EXPECT_FALSE(originAllowed(proxied, "127.0.0.1:8080", "http://127.0.0.1:8080"));
  EXPECT_FALSE(originAllowed(proxied, "game.example", "http://game.example"));
  // A comparison of the beginning only would let this one through.
  EXPECT_FALSE(originAllowed(proxied, "game.example", "https://game.example.evil"));
}

TEST(OriginCheckTest, PortEightyMayGoUnsaid) {
  // Browsers leave out port 80 for http, so a bare name passes here, though it is refused when the
  // port is 8080.
  EXPECT_TRUE(originAllowed({"", true, 80}, "localhost", "http://localhost"));
  EXPECT_TRUE(originAllowed({"", true, 80}, "localhost:80", "http://localhost:80"));
}

}  // namespace
}  // namespace serve
