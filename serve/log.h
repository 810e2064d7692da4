// The host's log: one line per event on the standard error. Only names
// that passed the name rules, addresses and the host's own words go in;
// never a password, a token or a cookie.
#pragma once

#include <string_view>

namespace serve {

void logLine(std::string_view text);

}  // namespace serve
