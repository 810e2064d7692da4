// A sample character and the hand-off texts a launcher writes, for the
// tests and the benchmark to start a combat program from.
#pragma once

#include "game/character.h"
#include "game/handoff_files.h"

namespace testing_support {

// A level-1 fighter with round numbers, to change as a test needs.
inline game::Character sampleCharacter() {
  game::Character c;
  c.name = "ARWEN";
  c.className = "WARRIOR";
  c.level = 1;
  c.experience = 0;
  c.gold = 100;
  c.hp = 100;
  c.maxHp = 250;
  c.sp = 0;
  c.maxSp = 0;
  c.strength = 10;
  c.intelligence = 8;
  c.agility = 9;
  c.luck = 7;
  c.weaponName = "LONG SWORD";
  c.weaponAttack = 12;
  c.maxAttack = 340;
  c.classCode = "1";
  return c;
}

// Hand-off texts as the launcher writes them: a slash between values, switches off.
inline game::HandOff sampleHandOff() {
  game::HandOff h;
  h.cfgText1 = "VORNAL";
  h.videoChoice = "2";
  h.cfgText3 = "1.01";
  h.separatorText = "/";
  h.gameText2 = "G2";
  h.gameText3 = "G3";
  h.gameText4 = "G4";
  h.switches.fill("OFF");
  return h;
}

}  // namespace testing_support
