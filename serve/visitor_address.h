// Who a connection's visitor is, for the limits that count per visitor.
//
// An IPv4 address counts whole. An IPv6 address counts by its first 64
// bits: a provider hands a home or a server a whole /64, so every address
// in it is one visitor's, who could otherwise take a fresh one for each
// connection. An IPv4 address written as IPv6 (::ffff:a.b.c.d) counts as the
// IPv4 address.
//
// Behind a reverse proxy every connection comes from the proxy; only for a
// connection from the proxy the host was told of does a request name its
// visitor, in the last entry of X-Forwarded-For (the one the proxy itself
// wrote: entries before it are the browser's word and count for nothing).
#pragma once

#include <boost/asio/ip/address.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace serve {

// The address as itself: an IPv4 address written as IPv6 becomes the IPv4 address.
boost::asio::ip::address unmapped(const boost::asio::ip::address& address);

// The key a visitor is counted under: "192.0.2.7", "2001:db8:1:2::/64".
std::string visitorKey(const boost::asio::ip::address& address);

// The visitor a proxy names in an X-Forwarded-For header's value: its last
// entry, which must be an IP address; nothing when it is not.
std::optional<boost::asio::ip::address> forwardedVisitor(std::string_view header);

}  // namespace serve
