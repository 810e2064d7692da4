// Which key a visitor counts under, and which visitor a proxy names.
#include "visitor_address.h"

#include <gtest/gtest.h>

namespace serve {
namespace {

namespace ip = boost::asio::ip;

// Runs visitorKey and forwardedVisitor over tables of input and expected result, printing the
// input of a row that fails.
TEST(VisitorAddressTest, AnIPv4AddressCountsWholeAndAnIPv6OneByItsSlash64) {
  const struct {
    const char* address;
    const char* key;
  } cases[] = {
      {"192.0.2.7", "192.0.2.7"},
      {"127.0.0.3", "127.0.0.3"},
      {"::ffff:192.0.2.7", "192.0.2.7"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
  };
  for (const auto& c : cases) EXPECT_EQ(visitorKey(ip::make_address(c.address)), c.key) << c.address;
}

TEST(VisitorAddressTest, TheProxyNamesTheVisitorInTheLastEntryOnly) {
  const struct {
    const char* header;
    const char* visitor;  // nullptr: none
  } cases[] = {
      {"192.0.2.7", "192.0.2.7"},
      {"10.9.9.9, 192.0.2.7", "192.0.2.7"},  // what the browser wrote first counts for nothing
      {"  2001:db8::1  ", "2001:db8::1"},
      {"192.0.2.7, not an address", nullptr},
      {"192.0.2.7,", nullptr},
      {"192.0.2.7:443", nullptr},
      {"", nullptr},
      {"unknown", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<ip::address> visitor = forwardedVisitor(c.header);
    if (c.visitor == nullptr) {
      EXPECT_FALSE(visitor) << c.header;
    } else {
      // ASSERT leaves the test before an empty optional is dereferenced below.
      ASSERT_TRUE(visitor) << c.header;
      EXPECT_EQ(visitor->to_string(), c.visitor);
    }
  }
}

}  // namespace
}  // namespace serve
