// A screen of the game as an SVG picture: the cells' characters in the
// game's 16 colours on black, the double-line box characters drawn as the
// lines a terminal shows, every cell in its own place whatever the font.
#pragma once

#include <string>

#include "console/screen.h"

namespace tools {

std::string svgPicture(const console::Screen& screen, const std::string& title);

}  // namespace tools
