// Spell casting on the screen model: the pages of both casting classes cell
// by cell, every line cast at the price its page shows, the amounts worked
// out by hand, the notices, and who acts after each cast.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "combat/combat_screen.h"
#include "combat/handoff_files.h"
#include "combat/spells.h"
#include "combat_fixture.h"
#include "message_box_check.h"

namespace {

using combat::Step;
using testing_support::BoxLine;
using testing_support::drawForRoll;
using testing_support::expectBox;
using testing_support::expectEmptyBox;

// A one-character string, so that it can be joined to a literal: "M" + kEsc makes a two-key
// string, while a literal plus a bare char would only move a pointer.
const std::string kEsc(1, console::kEsc);

// Names each case of a table by its name field.
struct ByName {
  // Case is deduced from the suite's parameter, so one functor serves the different tables. The
  // name becomes part of the test name, so it has to be unique within its table and made of
  // letters, digits or underscores.
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& tested) const {
    return tested.param.name;
  }
};

// --- The pages as the player sees them ---

const std::vector<BoxLine> kCode2First = {
    {16, 14, "      CHOOSE SPELL"},
    {17, 14, "PRESS 'M' FOR MORE SPELLS"},
    {19, 12, "1) LAVA      - 8000 SP"},
    {20, 12, "2) JOLT      - 7800 SP"},
    {21, 12, "3) SURGE     - 5500 SP"},
};
// Row 18 is not listed, and expectBox therefore demands that it be blank. The same holds for the
// other pages: a row left out is a row checked for emptiness.
const std::vector<BoxLine> kCode2Second = {
    {16, 14, "      CHOOSE SPELL"},
    {17, 14, "PRESS 'M' FOR MORE SPELLS"},
    {19, 12, "1) CURSE     - 2500 SP"},
    {20, 12, "2) MANGLE    - 1000 SP"},
    {21, 12, "3) HEAL      -  500 SP"},
};
// A five-digit price stands directly against the dash, a shorter one is padded with blanks. The
// pattern in lineOnThePage accepts both forms.
const std::vector<BoxLine> kCode3First = {
    {16, 14, "      CHOOSE SPELL"},
    {17, 14, "PRESS 'M' FOR MORE SPELLS"},
    {19, 12, "1) LAVA      -12000 SP"},
    {20, 12, "2) FUSION    -10000 SP"},
    {21, 12, "3) JOLT      - 7500 SP"},
};
const std::vector<BoxLine> kCode3Second = {
    {16, 14, "      CHOOSE SPELL"},
    {17, 14, "PRESS 'M' FOR MORE SPELLS"},
    {19, 12, "1) SWARM     - 3000 SP"},
    {20, 12, "2) MANGLE    - 1400 SP"},
    {21, 12, "3) HEAL      -  850 SP"},
};
// This page has no line about 'M', and its spells begin at row 18 instead of 19. lineOnThePage
// counts from row 19, so it cannot read these prices; the Death and Mutilate suites check them
// through the SP that is left.
const std::vector<BoxLine> kDeathPage = {
    {16, 14, "      CHOOSE SPELL"},
    {18, 12, "1) DEATH     -80000 SP"},
    {19, 12, "2) MUTILATE  -64000 SP"},
};

// A caster in the middle of a fight, on the full combat screen.
struct CastFixture : testing_support::CombatFixture {
  // HP and SP both start below their maxima, so switching classCode to "3" gives the ordinary
  // pages, not the death page. 20000 SP covers any single spell on those pages, the dearest
  // costing 12000, and level 2 makes LAVA take 10000 HP.
  CastFixture() {
    combat::Character& c = game.character;
    c.classCode = "2";
    c.level = 2;
    c.hp = 100;
    c.maxHp = 250;
    c.sp = 20000;
    c.maxSp = 100000;
    game.enemy = testing_support::sampleEnemy();
    combat::drawFrame(game);
    combat::drawPanels(game);
  }

  // HP and SP both at their maxima: class "3" then sees the death page.
  void fullStrength(float sp) {
    // SP and its maximum are set to the same value, because the death page needs both pairs to be
    // equal. The value may lie below the price of a spell: 50000 SP still pays for DEATH at 80000
    // and ends at -30000.
    game.character.hp = game.character.maxHp;
    game.character.sp = sp;
    game.character.maxSp = sp;
  }

  // The keys are queued before the call, since castSpell reads them all within one run: page
  // turns, the choice, and the key that answers PRESS ANY KEY. A test that expects such a pause
  // has to add a key for it, the "z" in the tests below.
  Step cast(const std::string& keyPresses) {
    keys.pushKeys(keyPresses);
    return combat::castSpell(game);
  }

  // The enemy's blow after a cast: 5 HP.
  void enemyHitsForFive() { draws->push(drawForRoll(5, 20)); }

  // Watches the key source of the base class, which is built before this member. Entry i of
  // waits.screens is the screen as it stood at key wait i, so pages can still be compared after
  // castSpell has returned and cleared the box.
  testing_support::KeyWaits waits{keys};
};

// CastFixture itself does not derive from ::testing::Test. That lets shownBeforeCasting create a
// second, independent fight inside a running test.
struct SpellCasting : CastFixture, ::testing::Test {};

// --- Pages and their keys ---

// Parameters print as their names, so that test names stay short and stable.
template <typename Case>
  requires requires(const Case& c) { c.name; }
// GoogleTest finds this overload by the parameter's namespace, also for a case inside a tuple. The
// constraint keeps it away from types without a name field, such as MutilateCase.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// keys and pages must have the same length: each key, the final Esc included, is read at a wait of
// its own, and pages holds what the box shows at that moment.
struct PageCase {
  const char* name;
  const char* classCode;
  bool hpFull;
  bool spFull;
  std::string keys;  // the last one leaves with Esc
  std::vector<const std::vector<BoxLine>*> pages;  // what each key wait shows
  // False for the death page, which stays in the box after Esc; the other pages are wiped.
  bool escClears;
};

struct SpellPages : CastFixture, ::testing::TestWithParam<PageCase> {};

// Copies of both fighters are taken after the setup and compared whole at the end, so a change to
// any compared field by merely turning pages fails the test.
TEST_P(SpellPages, EachKeyShowsTheRightPageAndEscLeavesWithoutCost) {
  const PageCase& p = GetParam();
  game.character.classCode = p.classCode;
  if (p.hpFull) game.character.hp = game.character.maxHp;
  if (p.spFull) game.character.sp = game.character.maxSp;
  const combat::Character before = game.character;
  const combat::Enemy enemyBefore = game.enemy;

  EXPECT_EQ(cast(p.keys), Step::CommandLoop);

  // An ASSERT, because the loop below indexes both lists and must not run when their lengths
  // differ.
  ASSERT_EQ(waits.screens.size(), p.pages.size());
  for (std::size_t i = 0; i < p.pages.size(); ++i) {
    expectBox(waits.screens[i], *p.pages[i], "key wait " + std::to_string(i));
  }
  if (p.escClears) {
    expectEmptyBox(screen(), "after Esc");
  } else {
    expectBox(screen(), *p.pages.back(), "after Esc");
  }
  EXPECT_EQ(game.character, before);
  EXPECT_EQ(game.enemy, enemyBefore);
  EXPECT_EQ(draws->taken(), 0u);
  // The key that ended the choice is left behind in the game state.
  EXPECT_EQ(game.anyKey, console::kEsc);
}

// The class "3" cases pin the condition for the death page: HP alone or SP alone at the maximum is
// not enough, while class "2" keeps its own pages even with both. Keys that name no line, such as
// '4', a blank or '3' on the two-line death page, draw the current page again.
INSTANTIATE_TEST_SUITE_P(
    BothClasses, SpellPages,
    ::testing::Values(
        PageCase{"Code2TurnsWithUpperAndLowerM", "2", false, false, "Mm" + kEsc,
                 {&kCode2First, &kCode2Second, &kCode2First}, true},
        PageCase{"Code2OtherKeysDrawTheSamePageAgain", "2", false, false, "x4 \rM0" + kEsc,
                 {&kCode2First, &kCode2First, &kCode2First, &kCode2First, &kCode2First, &kCode2Second,
                  &kCode2Second},
                 true},
        PageCase{"Code2AtFullStrengthKeepsItsPages", "2", true, true, "M" + kEsc, {&kCode2First, &kCode2Second},
                 true},
        PageCase{"Code3SecondPageLeadsBackThroughTheChoice", "3", false, false, "MmX" + kEsc,
                 {&kCode3First, &kCode3Second, &kCode3First, &kCode3First}, true},
        PageCase{"Code3WithOnlyHpFullSeesTheFirstPage", "3", true, false, kEsc, {&kCode3First}, true},
        PageCase{"Code3WithOnlySpFullSeesTheFirstPage", "3", false, true, "4" + kEsc, {&kCode3First, &kCode3First},
                 true},
        PageCase{"Code3AtFullStrengthSeesOnlyTheDeathPage", "3", true, true, "Mm3x" + kEsc,
                 {&kDeathPage, &kDeathPage, &kDeathPage, &kDeathPage, &kDeathPage}, false}),
    ByName());

// --- The attack spells ---

struct AttackCase {
  const char* name;
  const char* classCode;
  float level;
  // The keys up to and including the choice; the test adds the one that dismisses the result.
  std::string keys;
  float cost;
  float damage;
  std::string title;
  std::string amountLine;
};

struct AttackSpells : CastFixture, ::testing::TestWithParam<AttackCase> {};

// The enemy has 200000 HP, more than any amount in the table, so it survives and its answer can be
// checked as well. For LAVA at level 2 that leaves 190000 HP and, with 8000 SP paid, 12000 SP.
TEST_P(AttackSpells, PaysStrikesReportsAndTheEnemyAnswers) {
  const AttackCase& p = GetParam();
  game.character.classCode = p.classCode;
  game.character.level = p.level;
  enemyHitsForFive();

  EXPECT_EQ(cast(p.keys + "z"), Step::CommandLoop);

  EXPECT_EQ(game.character.sp, 20000 - p.cost);
  EXPECT_EQ(game.rolls.spellCost, p.cost);
  EXPECT_EQ(game.enemy.hp, 200000 - p.damage);
  // One wait for each key of the case and one for the result, so the last recorded screen is the
  // result screen.
  ASSERT_EQ(waits.screens.size(), p.keys.size() + 1);
  expectBox(waits.screens.back(),
            {{16, 11, p.title}, {17, 11, p.amountLine}, {19, 15, "PRESS ANY KEY"}}, "result");
  // The box is cleared before the enemy's blow, which stands alone at row 18.
  expectBox(screen(), {{18, 12, "ENEMY HIT FOR 5"}}, "after the cast");
  EXPECT_EQ(game.character.hp, 95);
  EXPECT_EQ(draws->taken(), 1u);
}

// The amounts that follow from the level or differ by class, worked out by
// hand from the game's rules: LAVA takes 5000 HP a level, SWARM 2000, JOLT
// 70000 for class "2" and 64000 for class "3"; SURGE takes the 45000 its line
// states. That every line casts at the price its page shows and takes what
// its amount line states is checked for every line below (SpellCosts).
INSTANTIATE_TEST_SUITE_P(
    WorkedByHand, AttackSpells,
    ::testing::Values(
        AttackCase{"Code2LavaAtLevel2", "2", 2, "1", 8000, 10000, "CASTING LAVA!", "ENEMY LOST 10000 HP!"},
        AttackCase{"Code3LavaAtLevel7", "3", 7, "1", 12000, 35000, "CASTING LAVA!", "ENEMY LOST 35000 HP!"},
        AttackCase{"Code2Jolt", "2", 2, "2", 7800, 70000, "CASTING JOLT!", "ENEMY LOST 70000 HP!"},
        AttackCase{"Code3Jolt", "3", 2, "3", 7500, 64000, "CASTING JOLT!", "ENEMY LOST 64000 HP!"},
        AttackCase{"Code3SwarmAtLevel3", "3", 3, "M1", 3000, 6000, "CASTING SWARM!", "ENEMY LOST 6000 HP!"},
        AttackCase{"Code2Surge", "2", 2, "3", 5500, 45000, "CASTING SURGE!", "ENEMY LOST 45000 HP!"}),
    ByName());

// The computed amount is also stored in game.rolls: 3 levels × 5000 = 15000.
TEST_F(SpellCasting, ComputedAmountsAreKeptAsTheSpellsDamage) {
  game.character.level = 3;
  enemyHitsForFive();
  cast("1z");  // LAVA
  EXPECT_EQ(game.rolls.spellDamage, 15000);
}

// A spell that leaves the enemy at exactly 0 HP kills; at 1 HP it answers.
TEST_F(SpellCasting, SpellThatLeavesZeroHpKillsWithoutAnAnswer) {
  // MANGLE takes 17500 HP, so this is exactly enough. No draw is queued, as a dead enemy makes no
  // roll.
  game.enemy.hp = 17500;
  EXPECT_EQ(cast("M2z"), Step::EnemyKilled);  // MANGLE
  EXPECT_EQ(game.enemy.hp, 0);
  EXPECT_EQ(draws->taken(), 0u);
  expectEmptyBox(screen());
}

TEST_F(SpellCasting, SpellThatLeavesOneHpIsAnswered) {
  // One more than MANGLE takes. Together with the test above, this fixes the border between a kill
  // and an answer.
  game.enemy.hp = 17501;
  enemyHitsForFive();
  EXPECT_EQ(cast("M2z"), Step::CommandLoop);
  EXPECT_EQ(game.enemy.hp, 1);
  EXPECT_EQ(game.character.hp, 95);
}

// JOLT leaves the enemy 130000 of its 200000 HP, so it strikes back. The blow of 5 brings the
// caster to exactly 0, which already counts as death, and castSpell passes that result on.
TEST_F(SpellCasting, TheAnswerCanKillTheCaster) {
  game.character.hp = 5;
  enemyHitsForFive();
  EXPECT_EQ(cast("2z"), Step::CharacterKilled);  // JOLT
  EXPECT_EQ(game.character.hp, 0);
}

// --- HEAL ---

struct HealCase {
  const char* name;
  const char* classCode;
  float intelligence;
  float hp;
  float maxHp;
  bool enemyPresent;
  float cost;
  // The capped value, whereas amountLine states the uncapped amount: 240 HP plus 1500 stops at a
  // maximum of 250, yet the line still says 1500.
  float healed;  // HP afterwards, before any blow
  std::string amountLine;
};

struct Healing : CastFixture, ::testing::TestWithParam<HealCase> {};

// Healing comes before the enemy's blow, so the capped case ends at 250 - 5 = 245 HP. Without an
// enemy no draw is queued or taken, and the box stays empty after the key.
TEST_P(Healing, HealsUpToTheMaximumShowsTheWholeAmountAndOnlyAnEnemyAnswers) {
  const HealCase& p = GetParam();
  game.character.classCode = p.classCode;
  game.character.intelligence = p.intelligence;
  game.character.hp = p.hp;
  game.character.maxHp = p.maxHp;
  if (p.enemyPresent) {
    enemyHitsForFive();
  } else {
    combat::clearEnemy(game.enemy);
  }

  EXPECT_EQ(cast("M3z"), Step::CommandLoop);

  EXPECT_EQ(game.character.sp, 20000 - p.cost);
  // The amount is intelligence × 750 for class "2" and × 1500 for class "3". classCode is a plain
  // char pointer here, so one side has to be a std::string for the text, not the address, to be
  // compared.
  EXPECT_EQ(game.rolls.healAmount, p.intelligence * (p.classCode == std::string("2") ? 750 : 1500));
  ASSERT_EQ(waits.screens.size(), 3u);
  expectBox(waits.screens.back(),
            {{16, 11, "CASTING HEAL!"}, {17, 11, p.amountLine}, {19, 15, "PRESS ANY KEY"}}, "result");
  if (p.enemyPresent) {
    EXPECT_EQ(game.character.hp, p.healed - 5);
    expectBox(screen(), {{18, 12, "ENEMY HIT FOR 5"}});
  } else {
    EXPECT_EQ(game.character.hp, p.healed);
    expectEmptyBox(screen());
  }
  EXPECT_EQ(draws->taken(), p.enemyPresent ? 1u : 0u);
}

// The class "3" amounts stay below the maximum of 5000: 100 + 2 × 1500 = 3100 and 100 + 3 × 1500 =
// 4600.
INSTANTIATE_TEST_SUITE_P(
    BothClasses, Healing,
    ::testing::Values(
        HealCase{"Code2CappedShowsTheFullAmount", "2", 2, 240, 250, true, 500, 250, "YOU GAINED 1500 HP!"},
        HealCase{"Code2WithoutEnemy", "2", 2, 240, 250, false, 500, 250, "YOU GAINED 1500 HP!"},
        HealCase{"Code3BelowTheCap", "3", 2, 100, 5000, true, 850, 3100, "YOU GAINED 3000 HP!"},
        HealCase{"Code3WithoutEnemy", "3", 3, 100, 5000, false, 850, 4600, "YOU GAINED 4500 HP!"}),
    ByName());

// --- Only in combat ---

struct NoEnemyCase {
  const char* name;
  const char* classCode;
  bool fullStrength;
  std::string keys;
};

struct NoEnemy : CastFixture, ::testing::TestWithParam<NoEnemyCase> {};

// The page is still offered without an enemy and the refusal comes only once a line is chosen.
// Hence the waits: one for each key of the case, then one for the notice, which "z" dismisses.
TEST_P(NoEnemy, SpellsAgainstAnEnemyAreRefusedAfterTheChoiceAndCostNothing) {
  const NoEnemyCase& p = GetParam();
  game.character.classCode = p.classCode;
  // Has to come before the copy below, which would otherwise differ from the final state.
  if (p.fullStrength) fullStrength(50000);
  combat::clearEnemy(game.enemy);
  const combat::Character before = game.character;

  EXPECT_EQ(cast(p.keys + "z"), Step::CommandLoop);

  ASSERT_EQ(waits.screens.size(), p.keys.size() + 1);
  expectBox(waits.screens.back(), {{16, 12, "ONLY IN COMBAT!"}, {18, 15, "PRESS ANY KEY"}}, "notice");
  expectEmptyBox(screen(), "after the key");
  EXPECT_EQ(game.character, before);
  EXPECT_EQ(game.enemy.hp, 0);
  EXPECT_EQ(draws->taken(), 0u);
}

// HEAL is absent because it works without an enemy; the Healing suite covers that.
INSTANTIATE_TEST_SUITE_P(
    AttackAndDeathSpells, NoEnemy,
    ::testing::Values(NoEnemyCase{"Code2Lava", "2", false, "1"},
                      NoEnemyCase{"Code2Curse", "2", false, "M1"},
                      NoEnemyCase{"Code3Fusion", "3", false, "2"},
                      NoEnemyCase{"Code3Death", "3", true, "1"},
                      NoEnemyCase{"Code3Mutilate", "3", true, "2"}),
    ByName());

// --- What a spell costs ---

// A line of a page, reached by its keys: the last one casts it.
struct CostCase {
  const char* name;
  const char* classCode;
  std::string keys;
};

// The name and the price on a page line ("1) LAVA      - 8000 SP").
struct ShownLine {
  std::string name;
  // Stays at -1 when no spell line was found, which the ASSERT_GT in the test turns into a
  // failure.
  float cost = -1;
};

// Key '1' maps to row 19 and '3' to row 21. "3) HEAL      -  500 SP" gives the name HEAL and the
// cost 500; a line whose number differs from the key counts as not found.
ShownLine lineOnThePage(const console::Screen& page, char key) {
  static const std::regex line(R"(^([1-3])\) (\w+) +- *(\d+) SP$)");
  std::smatch m;
  // Kept in a named variable because the match results point into this string and are read after
  // the match.
  const std::string text = testing_support::boxText(page, 19 + (key - '1'));
  if (!std::regex_match(text, m, line) || m[1] != std::string(1, key)) return {};
  return {m[2], std::stof(m[3])};
}

// The line as the caster's page shows it, before any key casts it.
ShownLine shownBeforeCasting(const CostCase& p) {
  // Uses a fight of its own, so that looking at the page leaves no trace in the test's fixture.
  // The casting key is replaced by Esc: for "M2" the keys are 'M' and Esc, and the last wait shows
  // the second page before Esc clears it.
  CastFixture f;
  f.game.character.classCode = p.classCode;
  f.cast(p.keys.substr(0, p.keys.size() - 1) + kEsc);
  return lineOnThePage(f.waits.screens.back(), p.keys.back());
}

struct SpellCosts : CastFixture, ::testing::TestWithParam<std::tuple<CostCase, bool>> {};

// SP equal to the cost the page shows casts the spell named there and leaves
// 0, and an attack takes what its amount line states; one below is refused
// with no key wait, nothing spent and no blow.
TEST_P(SpellCosts, SpEqualToTheCostCastsOneBelowIsRefused) {
  // The flag picks the side of the border: with a price of 8000 the caster has either 8000 or 7999
  // SP.
  const auto& [p, enough] = GetParam();
  const ShownLine shown = shownBeforeCasting(p);
  ASSERT_GT(shown.cost, 0) << "no spell line for key " << p.keys.back();
  game.character.classCode = p.classCode;
  game.character.sp = enough ? shown.cost : shown.cost - 1;
  const combat::Character before = game.character;
  const combat::Enemy enemyBefore = game.enemy;
  draws->setThen(drawForRoll(1, 20));  // the enemy misses

  // The extra key is queued only for a cast, since the refusal does not pause. keysLeft then
  // proves that neither path left a key unread.
  keys.pushKeys(p.keys + (enough ? "z" : ""));
  const Step next = combat::castSpell(game);

  EXPECT_EQ(next, Step::CommandLoop);
  EXPECT_EQ(keys.keysLeft(), 0u);
  if (enough) {
    EXPECT_EQ(game.character.sp, 0);
    EXPECT_EQ(waits.screens.size(), p.keys.size() + 1);
    EXPECT_EQ(draws->taken(), 1u);
    const console::Screen& result = waits.screens.back();
    EXPECT_EQ(testing_support::boxText(result, 16), "CASTING " + shown.name + "!");
    std::smatch lost;
    const std::string amountLine = testing_support::boxText(result, 17);
    // The damage is compared with what this very cast reported, so no amounts are repeated here. A
    // line of any other form is accepted for HEAL alone.
    if (std::regex_match(amountLine, lost, std::regex(R"(^ENEMY LOST (\d+) HP!$)"))) {
      EXPECT_EQ(game.enemy.hp, enemyBefore.hp - std::stof(lost[1])) << amountLine;
    } else {
      EXPECT_EQ(shown.name, "HEAL") << amountLine;
    }
    return;
  }
  // No wait beyond the choice itself: the notice remains in the box when castSpell returns, unlike
  // ONLY IN COMBAT!, which waits for a key and is then cleared.
  EXPECT_EQ(waits.screens.size(), p.keys.size());
  expectBox(screen(), {{16, 12, "NOT ENOUGH SPELL POINTS!"}});
  EXPECT_EQ(screen().color(), 15);
  EXPECT_EQ(game.character, before);
  EXPECT_EQ(game.enemy, enemyBefore);
  EXPECT_EQ(draws->taken(), 0u);
}

// Twelve lines, each with enough SP and with one too few, make 24 tests.
INSTANTIATE_TEST_SUITE_P(
    EveryPageLine, SpellCosts,
    ::testing::Combine(::testing::Values(CostCase{"Code2Page1Line1", "2", "1"},
                                         CostCase{"Code2Page1Line2", "2", "2"},
                                         CostCase{"Code2Page1Line3", "2", "3"},
                                         CostCase{"Code2Page2Line1", "2", "M1"},
                                         CostCase{"Code2Page2Line2", "2", "M2"},
                                         CostCase{"Code2Page2Line3", "2", "M3"},
                                         CostCase{"Code3Page1Line1", "3", "1"},
                                         CostCase{"Code3Page1Line2", "3", "2"},
                                         CostCase{"Code3Page1Line3", "3", "3"},
                                         CostCase{"Code3Page2Line1", "3", "M1"},
                                         CostCase{"Code3Page2Line2", "3", "M2"},
                                         CostCase{"Code3Page2Line3", "3", "M3"}),
                       ::testing::Bool()),
    [](const auto& tested) {
      // The parameter is a tuple without a name field, so ByName does not fit. The flag becomes a
      // suffix, as in Code2Page1Line1_Enough.
      return std::string(std::get<0>(tested.param).name) + (std::get<1>(tested.param) ? "_Enough" : "_OneShort");
    });

// --- The refill switch ---

TEST_F(SpellCasting, RefillSwitchPutsSpBackAtTheMaximumAfterACast) {
  game.handOff.switches[1] = "ON";
  // Exactly LAVA's price and below the maximum, so SP falls to 0 and only the refill can bring it
  // to 9000.
  game.character.sp = 8000;
  game.character.maxSp = 9000;
  enemyHitsForFive();
  EXPECT_EQ(cast("1z"), Step::CommandLoop);  // LAVA
  EXPECT_EQ(game.character.sp, 9000);
  EXPECT_EQ(game.enemy.hp, 190000);
}

// The switch does not waive the price: it is tested against the SP at hand, and 5000 is too little
// for 8000.
TEST_F(SpellCasting, RefillSwitchStillRefusesACostAboveTheMaximum) {
  game.handOff.switches[1] = "ON";
  game.character.sp = 5000;
  game.character.maxSp = 5000;
  EXPECT_EQ(cast("1"), Step::CommandLoop);  // LAVA costs 8000
  expectBox(screen(), {{16, 12, "NOT ENOUGH SPELL POINTS!"}});
  EXPECT_EQ(game.character.sp, 5000);
  EXPECT_EQ(game.enemy.hp, 200000);
}

TEST_F(SpellCasting, RefillSwitchCountsOnlyWhenExactlyOn) {
  game.handOff.switches[1] = "on";
  game.character.sp = 8000;
  enemyHitsForFive();
  cast("1z");
  // The lower-case value has no effect: 8000 - 8000 stays 0, although the maximum is 100000.
  EXPECT_EQ(game.character.sp, 0);
}

// --- The class gate ---

struct WrongClass : CastFixture, ::testing::TestWithParam<std::tuple<std::string, bool>> {};

// The fighting classes, and any code the game does not know, cannot cast,
// with or without an enemy.
TEST_P(WrongClass, IsToldSoAndNothingChanges) {
  const auto& [code, enemyPresent] = GetParam();
  game.character.classCode = code;
  if (!enemyPresent) combat::clearEnemy(game.enemy);
  const combat::Character before = game.character;
  const combat::Enemy enemyBefore = game.enemy;

  // The '1' chooses nothing here. No page appears, and the key only dismisses the notice, which is
  // why there is a single wait.
  EXPECT_EQ(cast("1"), Step::CommandLoop);

  ASSERT_EQ(waits.screens.size(), 1u);
  expectBox(waits.screens[0], {{16, 12, "WRONG CLASS!"}, {18, 15, "PRESS ANY KEY"}});
  expectEmptyBox(screen(), "after the key");
  EXPECT_EQ(game.character, before);
  EXPECT_EQ(game.enemy, enemyBefore);
  EXPECT_EQ(draws->taken(), 0u);
}

// "2 " and "03" show that the code must match as a whole, with no trimming and no reading as a
// number. There is no name generator, since values such as "" or "2 " cannot be part of a test
// name.
INSTANTIATE_TEST_SUITE_P(FightersAndUnknownCodes, WrongClass,
                         ::testing::Combine(::testing::Values("1", "4", "", "5", "2 ", "03"), ::testing::Bool()));

// --- DEATH and MUTILATE ---

struct DeathCase {
  const char* name;
  bool refill;
  float spAfter;
};

struct Death : CastFixture, ::testing::TestWithParam<DeathCase> {};

TEST_P(Death, KillsOutrightAndIsPaidWithoutAnSpTest) {
  const DeathCase& p = GetParam();
  game.character.classCode = "3";
  // 50000 SP is less than the 80000 that DEATH costs, and it is cast all the same: SP ends at
  // 50000 - 80000 = -30000, or back at 50000 with the refill switch.
  fullStrength(50000);
  if (p.refill) game.handOff.switches[1] = "ON";

  EXPECT_EQ(cast("1z"), Step::EnemyKilled);

  EXPECT_EQ(game.character.sp, p.spAfter);
  EXPECT_EQ(game.enemy.hp, 0);
  ASSERT_EQ(waits.screens.size(), 2u);
  expectBox(waits.screens[1], {{16, 11, "CASTING DEATH!"}, {18, 15, "PRESS ANY KEY"}}, "result");
  expectEmptyBox(screen());
  EXPECT_EQ(draws->taken(), 0u);
}

INSTANTIATE_TEST_SUITE_P(RefillOffAndOn, Death,
                         ::testing::Values(DeathCase{"LeavesSpAtMinus30000", false, -30000},
                                           DeathCase{"RefillSwitchBringsSpBack", true, 50000}),
                         ByName());

struct MutilateCase {
  float enemyHp;
  float left;
  Step next;
};

struct Mutilate : CastFixture, ::testing::TestWithParam<MutilateCase> {};

// Half of the HP is rounded down: 7 becomes 3, and 1 becomes 0, which is a kill. SP goes to 50000
// - 64000 = -14000, and the caster's untouched HP confirms that a survivor strikes no blow.
TEST_P(Mutilate, HalvesTheEnemyDownwardAndASurvivorDoesNotAnswer) {
  const MutilateCase& p = GetParam();
  game.character.classCode = "3";
  fullStrength(50000);
  game.enemy.hp = p.enemyHp;

  EXPECT_EQ(cast("2z"), p.next);

  EXPECT_EQ(game.enemy.hp, p.left);
  EXPECT_EQ(game.character.sp, -14000);
  ASSERT_EQ(waits.screens.size(), 2u);
  expectBox(waits.screens[1], {{16, 11, "CASTING MUTILATE!"}, {18, 15, "PRESS ANY KEY"}}, "result");
  expectEmptyBox(screen());
  EXPECT_EQ(draws->taken(), 0u);
  EXPECT_EQ(game.character.hp, game.character.maxHp);
}

INSTANTIATE_TEST_SUITE_P(EnemyHp, Mutilate,
                         ::testing::Values(MutilateCase{7, 3, Step::CommandLoop},
                                           MutilateCase{1, 0, Step::EnemyKilled},
                                           MutilateCase{200000, 100000, Step::CommandLoop}));

TEST_F(SpellCasting, AfterDeathTheNegativeSpRefusesEveryCostedSpell) {
  game.character.classCode = "3";
  fullStrength(50000);
  cast("1z");  // DEATH: SP -30000
  // DEATH left the first enemy at 0 HP, so a new one is needed for the fight to go on.
  game.enemy = testing_support::sampleEnemy();
  // HP is still full, but SP is no longer at its maximum, so the ordinary pages are back and 'M'
  // then '3' reaches HEAL at 850 SP.
  EXPECT_EQ(cast("M3"), Step::CommandLoop);  // HEAL, the cheapest
  expectBox(screen(), {{16, 12, "NOT ENOUGH SPELL POINTS!"}});
  EXPECT_EQ(game.character.sp, -30000);
}

}  // namespace
