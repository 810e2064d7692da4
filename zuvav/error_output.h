// What the launcher writes on its standard error: one line a message,
// "zuvav: " in front, and whatever the message quotes from outside (a path,
// an argument, an environment value, what a file or a program held) made
// visible first, so that no escape sequence reaches the terminal as one.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace zuvav {

// The message as the launcher says it: "zuvav: " and the message made visible.
std::string errorMessage(std::string_view message);
// Its line, the line end included.
std::string errorLine(std::string_view message);
// Writes the line for the message.
void tellError(std::string_view message, std::FILE* errors = stderr);

// The messages of the launcher's start that quote a path.
std::string unusableFolderText(const std::filesystem::path& folder, std::string_view reason);

}  // namespace zuvav
