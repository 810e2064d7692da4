// HOW TO PLAY: the keys of a fight and how a fight takes them, the spells of
// each casting class with their costs and effects, running away, the town,
// training, the shop, death and the save, and the help's own keys. The spells, the classes, the training rule and the shop's
// weapons are read from the game's own tables, so the help says what the
// game does. docs/how-to-play.md holds the same lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "game/character_name.h"

namespace zuvav {

// Every launcher screen opens the help with this key.
using game::kHelpKey;

// The heading of the help's page on how a fight takes keys.
inline constexpr std::string_view kFightRulesHeading = "IN A FIGHT";

// The whole text, at most screens::kTextWidth characters a line. A line
// that does not begin with a blank is a section's heading.
std::vector<std::string> howToPlayLines();

// How a fight takes keys: the section under kFightRulesHeading, heading first.
const std::vector<std::string>& fightRuleLines();

// The help's pages, each of at most `rows` lines; a section is not split
// unless it is longer than a page, and the rules of a fight have a page of
// their own.
std::vector<std::vector<std::string>> howToPlayPages(std::size_t rows);

// The page a key read with readKeyOrMove leads to from `page` (0 the first)
// of `count`, or nothing when it leaves the help: Up and Page Up go back a
// page (the first stays), Home and End go to the first and the last, Esc
// and Q leave, and every other key (Down, Page Down, Space, ...) turns to
// the next page, or leaves from the last one.
std::optional<std::size_t> pageAfter(int key, std::size_t page, std::size_t count);

// The help's screens, from the first page, until a key leaves them.
void showHowToPlay(console::Console& console);

// When the key is ?, shows the help and returns true: the caller then draws
// its own screen again.
bool showsHelpOn(console::Console& console, char key);

// The screen of the rules of a fight that a new character sees before its
// first fight; any key goes on.
void showFightRules(console::Console& console);

}  // namespace zuvav
