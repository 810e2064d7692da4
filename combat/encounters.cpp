// Encounter generation: level bands, the redraw rule and the selection table
// as data, then the rebuilt screen and the announcement.
#include "encounters.h"

#include <array>
#include <string_view>

#include "combat_screen.h"
#include "console/text.h"

namespace combat {
namespace {

// A run of encounter rolls, first to last.
struct RollSpan {
  int first;
  int last;
  bool holds(float roll) const { return roll >= static_cast<float>(first) && roll <= static_cast<float>(last); }
};

// The kind a run of rolls sets up; an empty name brings no enemy.
struct RollRange {
  RollSpan rolls;
  std::string_view kind;
};

constexpr auto kSelection = std::to_array<RollRange>({
    {{1, 4}, "APPRENTICE MAGE"},
    {{5, 5}, ""},
    {{6, 9}, "DRUID"},
    {{10, 13}, "PRIEST"},
    {{14, 17}, "PICK POCKET"},
    {{18, 21}, "ELF ARCHER"},
    {{22, 25}, "BARBARIAN"},
    {{26, 29}, "SENTINEL"},
    {{30, 42}, ""},
    {{43, 45}, "WIZARD"},
    {{46, 48}, "GREAT MAGE"},
    {{49, 51}, "DEMON"},
    {{52, 54}, "DEMONESS"},
    {{55, 56}, "DRUID LEADER"},
    {{57, 58}, "DARK PRIEST"},
    {{59, 60}, "GREAT WIZARD"},
    {{61, 64}, "SLIME"},
    {{65, 68}, "SKELETON"},
    {{69, 71}, "BERSERKER"},
    {{72, 74}, "GNOME WARRIOR"},
    {{75, 77}, "GHOUL"},
    {{78, 80}, "GIANT SLIME"},
    {{81, 82}, "WERE-RAT"},
    {{83, 84}, "GIANT BERSERKER"},
    {{85, 86}, "GIANT SKELETON"},
    {{87, 87}, "GNOME LORD"},
    {{88, 88}, "MASTER MAGE"},
    {{89, 130}, ""},
    {{131, 131}, "ORLAN VESSIK"},
    {{132, 132}, "TOBRIN HALLEDE"},
});

// The level bands, tested in this order; the first that holds decides.
struct LevelBand {
  bool (*holds)(float level, bool bossesOn);
  int rollLimit;
};

constexpr std::array<LevelBand, 4> kLevelBands = {{
    {[](float level, bool) { return level < 6; }, 40},
    {[](float level, bool) { return level > 5 && level < 20; }, 130},
    {[](float level, bool bossesOn) { return bossesOn && level > 20; }, 132},
    {[](float, bool) { return true; }, 130},  // level 20, or above 20 without the bosses
}};

// The kinds of these rolls are too strong for a character below level 20.
constexpr std::array<RollSpan, 2> kRedrawnRolls = {{{55, 60}, {81, 88}}};

constexpr float kRedrawBelowLevel = 20;
constexpr int kSwitchBosses = 8;  // lets characters above level 20 meet the two bosses

// floor(r × rollLimit + 1), after a fresh seed from the clock.
float drawEncounterRoll(Game& game, int limit) {
  game.console.seedRandomFromClock();
  return console::floorValue(game.console.randomUnit() * limit + 1);
}

}  // namespace

int rollLimit(float level, const HandOff& handOff) {
  const bool bossesOn = handOff.on(kSwitchBosses);
  for (const LevelBand& band : kLevelBands) {
    if (band.holds(level, bossesOn)) return band.rollLimit;
  }
  return kLevelBands.back().rollLimit;
}

bool isRedrawn(float level, float roll) {
  if (!(level < kRedrawBelowLevel)) return false;
  for (const RollSpan& span : kRedrawnRolls) {
    if (span.holds(roll)) return true;
  }
  return false;
}

const EnemyKind* kindForRoll(float roll) {
  for (const RollRange& range : kSelection) {
    if (range.rolls.holds(roll)) return range.kind.empty() ? nullptr : findEnemyKind(range.kind);
  }
  return nullptr;
}

Step encounterStart(Game& game) {
  do {
    game.rolls.encounterRoll = drawEncounterRoll(game, rollLimit(game.character.level, game.handOff));
  } while (isRedrawn(game.character.level, game.rolls.encounterRoll));
  // With no kind the enemy stays as every way here left it: empty.
  if (const EnemyKind* kind = kindForRoll(game.rolls.encounterRoll)) setUpEnemy(game, *kind);

  drawFrame(game);
  drawPanels(game);
  blankEnemyFields(game);
  drawEnemyHeading(game);
  drawValues(game);
  enemyAnnouncement(game);
  return Step::CommandLoop;
}

void enemyAnnouncement(Game& game) {
  clearMessageBox(game);
  game.console.setColor(console::color::kLightRed);
  if (game.enemy.present()) {
    writeMessage(game, 16, "YOU ARE FIGHTING A LEVEL");
    game.console.writeNumber(game.enemy.level, true);
    writeMessage(game, 17, game.enemy.name);
    pressAnyKey(game, 19);
  } else {
    writeMessage(game, 16, "NO BATTLE");
    pressAnyKey(game, 18);
  }
  clearMessageBox(game);
}

}  // namespace combat
