// The message box as a picture, for the commands that talk to the player
// there: the lines a box should show, compared cell by cell (text and
// colour) over the whole box and its two side walls; the screens seen at
// each key wait (KeyWaits); and an enemy to fight.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/combat_screen.h"
#include "combat/game_state.h"
#include "console/headless.h"
#include "console/screen.h"
#include "tests/support/key_waits.h"
#include "tests/support/screen_text.h"

namespace testing_support {

// One line of the box: its row, colour and text from column 47.
struct BoxLine {
  int row;
  int color;
  std::string text;
};

// Rows 16 to 21 from the left wall (column 43) to the right wall (77): the
// given lines, every other cell blank, both walls standing.
inline void expectBox(const console::Screen& screen, const std::vector<BoxLine>& lines,
                      const std::string& context = {}) {
  static const char* const kDigits = "0123456789ABCDEF";
  for (int row = combat::kMessageFirstRow; row <= combat::kMessageLastRow; ++row) {
    std::string text(33, ' ');    // columns 44 to 76
    std::string colors(33, '.');
    for (const BoxLine& line : lines) {
      if (line.row != row) continue;
      for (std::size_t i = 0; i < line.text.size(); ++i) {
        text[3 + i] = line.text[i];
        if (line.text[i] != ' ') colors[3 + i] = kDigits[line.color];
      }
    }
    EXPECT_EQ(screen.text(row, 43, 77), "║" + text + "║") << context << " row " << row << "\n" << dump(screen);
    EXPECT_EQ(colorRow(screen, row, 44, 76), colors) << context << " colours of row " << row;
  }
}

// The text of one row of the box, from column 47 up to the right wall,
// trailing blanks removed.
inline std::string boxText(const console::Screen& screen, int row) {
  std::string text = screen.text(row, combat::kMessageColumn, 76);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

inline void expectEmptyBox(const console::Screen& screen, const std::string& context = {}) {
  expectBox(screen, {}, context);
}

// A mid-level foe with round numbers.
inline combat::Enemy sampleEnemy() {
  combat::Enemy e;
  e.name = "CAVE TROLL";
  e.className = "BRUTE";
  e.level = 15;
  e.expReward = 500;
  e.goldReward = 250;
  e.strength = 20;
  e.intelligence = 3;
  e.agility = 5;
  e.luck = 4;
  e.maxHp = 200000;
  e.hp = 200000;
  e.maxSp = 0;
  e.sp = 0;
  e.weaponName = "CLUB";
  e.weaponAttack = 9;
  e.maxAttack = 20;
  return e;
}

}  // namespace testing_support
