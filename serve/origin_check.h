// Which pages may open a game or send a form: only the host's own. A
// browser names the page's origin in every WebSocket opening and every
// form it posts; another site's page could otherwise ride on the player's
// cookie. On a loopback address the Host header must name the loopback
// address and port too, so that a foreign name pointed at 127.0.0.1 (DNS
// rebinding) is refused as well.
#pragma once

#include <string>
#include <string_view>

namespace serve {

struct OriginPolicy {
  // The origin players reach the host by ("https://game.example" behind a
  // TLS proxy); empty: "http://" and the Host header.
  std::string publicOrigin;
  bool loopbackOnly = true;  // the host listens on a loopback address
  unsigned short port = 0;   // the port it listens on
};

bool originAllowed(const OriginPolicy& policy, std::string_view hostHeader, std::string_view originHeader);

}  // namespace serve
