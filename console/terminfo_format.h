// Terminfo's little language for strings with parameters (cup, setaf, ...):
// "%p1%d" pushes the first parameter and prints it, "%i" counts rows and
// columns from 1, "%?...%t...%e...%;" chooses, and so on (terminfo(5)).
// Expanded here rather than by curses so that the painter stays a pure
// function of the terminal's strings, testable without a terminal.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace console {

// Appends `capability` with its numeric parameters expanded. Padding
// ("$<5>"), a delay for terminals of long ago that no terminal of today
// needs, is left out. Returns false, appending nothing, for what a string
// of numbers cannot give: string parameters (%s, %l) or a malformed string.
bool expandTerminfo(std::string_view capability, std::initializer_list<int> parameters, std::string& out);

// The same for strings without parameters: only the padding is left out.
std::string withoutPadding(std::string_view capability);

}  // namespace console
