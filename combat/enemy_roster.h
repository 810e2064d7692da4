// The enemy roster: the 27 kinds of enemy the character can meet, from the
// apprentice mage to the two bosses, and the set-up that draws one of them
// into the Enemy record.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "game_state.h"

namespace combat {

// An inclusive range of whole numbers to draw from.
struct Range {
  int min;
  int max;
};

// The two statistics that multiply into an enemy's maximum attack.
enum class AttackFactors { IntelligenceLuck, StrengthLuck, StrengthIntelligence };

struct EnemyKind {
  std::string_view name;
  std::string_view className;
  Range level;
  Range experience;
  Range gold;
  Range strength;
  Range intelligence;
  Range agility;
  Range luck;
  Range maxHp;
  std::optional<Range> maxSp;  // none: the kind has no spell points
  std::string_view weaponName;
  int weaponAttack;
  AttackFactors attackFactors;
};

inline constexpr std::size_t kEnemyKindCount = 27;
extern const std::array<EnemyKind, kEnemyKindCount> enemyRoster;

// The kind of that name, or nullptr.
const EnemyKind* findEnemyKind(std::string_view name);

// Fills the enemy with the kind's texts, statistics drawn in the order
// level, experience, gold, strength, intelligence, agility, luck, maximum HP
// and (only for kinds with spell points) maximum SP, full HP and SP, the
// kind's weapon and the maximum attack. It never reseeds and writes nothing
// to the screen.
void setUpEnemy(Game& game, const EnemyKind& kind);

}  // namespace combat
