// The whole state of the combat program: the character, the enemy, the
// hand-off texts and switches, the keys and the scratch values of the rolls.
// One Game is made at start-up and every step of the program receives it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/files.h"
#include "game/character.h"

namespace combat {

// Combat is written in the terms of the game's shared model: the
// character, the class table, the spell book and the hand-off files.
using namespace game;

// The opponent of the current encounter; an empty name means no enemy.
struct Enemy {
  std::string name;
  std::string className;
  float level = 0;
  float expReward = 0;
  float goldReward = 0;
  float strength = 0;
  float intelligence = 0;
  float agility = 0;
  float luck = 0;
  float maxHp = 0;
  float maxSp = 0;
  float hp = 0;
  float sp = 0;
  std::string weaponName;
  float weaponAttack = 0;
  float maxAttack = 0;
  bool present() const { return !name.empty(); }
  bool operator==(const Enemy&) const = default;
};

// The scratch values of the rolls; they keep their last value.
struct Rolls {
  float encounterRoll = 0;
  float playerDamage = 0;
  float enemyDamage = 0;
  float weaponFindRoll = 0;
  float potionFindRoll = 0;
  float spellCost = 0;
  float spellDamage = 0;
  float healAmount = 0;
  float escapeDivisor = 0;
  float escapeRoll = 0;
};

// The twenty numbers of both panels that the value redraw writes.
using ShownNumbers = std::array<float, 20>;

// What the value redraw last wrote (combat_screen.cpp): a redraw of the
// same values onto a screen unchanged since then would change no cell, so
// it is left out.
struct ValuesShown {
  std::uint64_t revision = ~std::uint64_t{0};  // the screen's revision right after it; none yet
  ShownNumbers numbers{};
  std::string characterWeapon;
  std::string enemyWeapon;
  std::string separator;
  int cursorRow = 1;
  int cursorColumn = 1;
};

struct Game {
  Game(console::Console& consoleRef, const console::FileStore& filesRef) : console(consoleRef), files(filesRef) {}

  console::Console& console;
  const console::FileStore& files;
  Character character;
  Enemy enemy;
  HandOff handOff;
  Rolls rolls;
  char menuKey = 0;
  char anyKey = 0;
  ValuesShown valuesShown;
};

// The next place control goes to. Every step returns one; the game loop runs
// them one after another, so no chain of encounters piles up.
enum class Step {
  EncounterStart,  // a new encounter: roll, set up, rebuild the screen
  CommandLoop,     // one pass of the command loop: redraw values, read a key
  EnemyKilled,     // the victory and its finds
  CharacterKilled, // the defeat
  End,             // the program ends, with status 0: every end it chooses is a proper one
};

}  // namespace combat
