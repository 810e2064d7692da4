// The character and the hand-off texts: what the programs of the game pass
// one another through the hand-off files, and the caps on what a character
// earns.
#pragma once

#include <array>
#include <string>

namespace game {

// The player's character, as the hand-off file carries it.
struct Character {
  std::string name;
  std::string className;
  float level = 0;
  float experience = 0;
  float gold = 0;
  float hp = 0;
  float maxHp = 0;
  float sp = 0;
  float maxSp = 0;
  float strength = 0;
  float intelligence = 0;
  float agility = 0;
  float luck = 0;
  std::string weaponName;
  float weaponAttack = 0;
  float maxAttack = 0;
  std::string classCode;  // "1" to "4"
  bool operator==(const Character&) const = default;
};

// Experience and gold never exceed this.
inline constexpr float kRewardCap = 999999;

inline constexpr int kSwitchCount = 11;

// Texts the other programs of the game pass through combat.
struct HandOff {
  std::string cfgText1;
  std::string videoChoice;
  std::string cfgText3;
  std::string separatorText;
  std::string gameText2;
  std::string gameText3;
  std::string gameText4;
  std::array<std::string, kSwitchCount> switches;  // switch1 is switches[0]
  // A switch is on when it holds exactly "ON".
  bool on(int number) const { return switches[number - 1] == "ON"; }
  bool operator==(const HandOff&) const = default;
};

}  // namespace game
