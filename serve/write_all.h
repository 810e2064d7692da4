// Writing a whole text to a descriptor, again after short writes and
// signals. It allocates nothing and calls only write(), so a forked child
// may use it before exec.
#pragma once

#include <string_view>

namespace serve {

// False when the descriptor takes no more (errno tells why).
bool writeAll(int fd, std::string_view text);

}  // namespace serve
