// HOW TO PLAY: the keys of a fight, the spells of each casting class with
// their costs and effects, running away, the town, training, the shop, death
// and the save. The spells, the classes, the training rule and the shop's
// weapons are read from the game's own tables, so the help says what the
// game does. docs/how-to-play.md holds the same lines.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "game/character_name.h"

namespace zuvav {

// Every launcher screen opens the help with this key.
using game::kHelpKey;

// The whole text, at most screens::kTextWidth characters a line. A line
// that does not begin with a blank is a section's heading.
std::vector<std::string> howToPlayLines();

// The help's pages, each of at most `rows` lines; a section is not split
// unless it is longer than a page.
std::vector<std::vector<std::string>> howToPlayPages(std::size_t rows);

// The help's screens: any key turns the page, Esc (or the last page) goes back.
void showHowToPlay(console::Console& console);

// When the key is ?, shows the help and returns true: the caller then draws
// its own screen again.
bool showsHelpOn(console::Console& console, char key);

}  // namespace zuvav
