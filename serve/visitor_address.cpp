// Visitors' keys and the proxy's word for who a visitor is.
#include "visitor_address.h"

namespace serve {

namespace ip = boost::asio::ip;

namespace {

// Reduces a visitor's address to the text it is counted under, and reads the visitor from the last
// entry of a proxy's header. IPv4 keeps its whole address, mapped or not; IPv6 keeps its first 8
// bytes.
constexpr std::size_t kSiteBytes = 8;  // an IPv6 /64

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

ip::address unmapped(const ip::address& address) {
  // is_v6 comes first because to_v6 throws on an IPv4 address.
  if (address.is_v6() && address.to_v6().is_v4_mapped()) return ip::make_address_v4(ip::v4_mapped, address.to_v6());
  return address;
}

std::string visitorKey(const ip::address& address) {
  const ip::address plain = unmapped(address);
  if (plain.is_v4()) return plain.to_string();
  ip::address_v6::bytes_type bytes = plain.to_v6().to_bytes();
  // Clears bytes 8 to 15, so 2001:db8:1:2::1 becomes "2001:db8:1:2::/64".
  for (std::size_t i = kSiteBytes; i < bytes.size(); ++i) bytes[i] = 0;
  return ip::make_address_v6(bytes).to_string() + "/64";
}

std::optional<ip::address> forwardedVisitor(std::string_view header) {
  const auto comma = header.rfind(',');
  const std::string last(trimmed(comma == std::string_view::npos ? header : header.substr(comma + 1)));
  boost::system::error_code error;
  // With the error code passed in, text that is no address gives nothing instead of throwing.
  const ip::address address = ip::make_address(last, error);
  if (error) return std::nullopt;
  return address;
}

}  // namespace serve
