// The help's text, built from the game's tables, and its screens.
#include "how_to_play.h"

#include "console/number_text.h"
#include "console/vocabulary.h"
#include "game/classes.h"
#include "game/spell_book.h"
#include "screens.h"
#include "shop.h"
#include "town.h"

namespace zuvav {
namespace {

std::string number(double x) { return console::fileForm(static_cast<float>(x)); }

using screens::leftAligned;
using screens::rightAligned;

using Lines = std::vector<std::string>;

void add(Lines& lines, std::initializer_list<const char*> more) {
  for (const char* line : more) lines.emplace_back(line);
}

void fightKeys(Lines& lines) {
  add(lines, {
      "THE FIGHTS",
      "  THE GAME IS A CHAIN OF ENCOUNTERS. EACH BRINGS AN ENEMY OF ABOUT",
      "  YOUR LEVEL, OR NONE (\"NO BATTLE\"). A KILL PAYS GOLD AND EXPERIENCE,",
      "  AND MAY LEAVE ITS WEAPON (Y TAKES IT, N LEAVES IT) OR A POTION.",
      "  F       FIGHT: YOUR BLOW, THEN THE ENEMY'S ANSWER, IF IT LIVES.",
      "  C       CAST A SPELL (THE CASTING CLASSES ONLY, SEE BELOW).",
      "  V       VIEW YOUR STATS.",
      "  R       RUN AWAY (SEE BELOW).",
      "  T       ENTER THE TOWN: ONLY WHEN NO ENEMY IS PRESENT.",
      "  S       SAVE THE GAME TO VORNAL1.SAV; THE FIGHT GOES ON.",
      "  Q, ESC  QUIT AT ONCE, EVEN IN THE MIDDLE OF A FIGHT; THE CHARACTER",
      "          WAITS FOR THE NEXT START AS IT IS.",
      "  ENTER   AFTER \"NO BATTLE\", ONLY ENTER GOES ON TO THE NEXT ONE.",
      "  AFTER \"PRESS ANY KEY\" ANY KEY GOES ON.",
      "RUNNING AWAY",
      "  R ESCAPES ONE TIME IN 3 WHILE BOTH LEVELS ARE 20 OR BELOW, ONE IN 8",
      "  FROM AN ENEMY ABOVE 20, ONE IN 2 OR 5 WHEN YOU ARE ABOVE 20; A",
      "  MASTER ONE TIME IN 15, A PROGRAMMER ONE IN 35. A FAILED ESCAPE IS",
      "  ANSWERED BY THE ENEMY'S BLOW; AN ESCAPE BRINGS THE NEXT ENCOUNTER.",
  });
}

std::string effectText(const game::SpellOffer& spell) {
  using game::SpellAmount;
  using game::SpellEffect;
  switch (spell.effect) {
    case SpellEffect::Damage:
      return "TAKES " + number(spell.value) + " HP" + (spell.amount == SpellAmount::TimesLevel ? " PER LEVEL" : "");
    case SpellEffect::Heal: return "HEALS " + number(spell.value) + " HP PER INTELLIGENCE";
    case SpellEffect::Death: return "KILLS THE ENEMY AT ONCE";
    case SpellEffect::Mutilate: return "HALVES ITS HP; NO ANSWER";
  }
  return "";
}

void spellBook(Lines& lines, const game::CharacterClass& caster) {
  lines.push_back("SPELLS OF THE " + std::string(caster.name) + " (C, THEN THE SPELL'S DIGIT)");
  std::string_view page;
  for (const game::SpellOffer& spell : game::spellOffers(caster.spellBook)) {
    const std::string where = spell.page == page ? "" : std::string(spell.page);
    page = spell.page;
    lines.push_back("  " + leftAligned(where, 11) + spell.key + ") " + leftAligned(std::string(spell.name), 9) +
                    rightAligned(number(spell.cost), 6) + " SP  " + effectText(spell) + (spell.testsSp ? "" : " *"));
  }
  if (caster.spellBook == game::SpellBook::Necromancer) {
    add(lines, {"  AT FULL HP AND SP, C OPENS ONLY THE DEATH PAGE. * PAID EVEN WHEN",
                "  IT LEAVES THE SP BELOW ZERO; OTHER SPELLS THEN WAIT FOR A REST."});
  }
}

void spells(Lines& lines) {
  for (const game::CharacterClass& characterClass : game::kCharacterClasses) {
    if (characterClass.spellBook != game::SpellBook::None) spellBook(lines, characterClass);
  }
  add(lines, {"  M TURNS THE PAGE, ESC CLOSES IT. A SPELL THAT COSTS MORE THAN YOUR",
              "  SP IS REFUSED AND COSTS NOTHING. ATTACK SPELLS NEED AN ENEMY; HEAL",
              "  WORKS ANY TIME. THE ENEMY ANSWERS EVERY SPELL BUT DEATH AND",
              "  MUTILATE, AND A KILL."});
}

void classes(Lines& lines) {
  lines.emplace_back("THE CLASSES");
  for (const game::CharacterClass& characterClass : game::kCharacterClasses) {
    lines.push_back("  " + leftAligned(std::string(characterClass.name), 13) + "MAX. ATTACK: STRENGTH X " +
                    std::string(game::attackPartnerName(characterClass.attackPartner)) + " X WEAPON");
    std::string gains = "+" + number(characterClass.perLevel.hp) + " HP";
    if (characterClass.perLevel.sp > 0) gains += ", +" + number(characterClass.perLevel.sp) + " SP";
    const std::size_t spellCount = game::spellOffers(characterClass.spellBook).size();
    lines.push_back(std::string(15, ' ') + "X LEVEL / " + number(characterClass.attackDivisor) + "; " + gains +
                    " A LEVEL; " + (spellCount == 0 ? "NO SPELLS" : std::to_string(spellCount) + " SPELLS"));
  }
}

void town(Lines& lines) {
  add(lines, {
      "THE TOWN",
      "  T IN A FIGHT WITH NO ENEMY PRESENT LEADS TO THE TOWN.",
      "  R       REST: HP AND SP BACK TO THEIR MAXIMUM, FOR NOTHING.",
      "  S       THE SHOP: WEAPONS FOR GOLD (BELOW).",
      "  L       LEAVE FOR THE NEXT FIGHT.",
      "  Q, ESC  QUIT; THE NEXT START FINDS THE CHARACTER IN THE TOWN.",
  });
  lines.push_back("  T       TRAIN ONE LEVEL UP AT " + number(kTrainingExperienceFactor) +
                  " X LEVEL X LEVEL EXPERIENCE:");
  lines.push_back("          " + number(experienceToTrain(1)) + " FOR LEVEL 2, " + number(experienceToTrain(2)) +
                  " FOR 3, " + number(experienceToTrain(3)) + " FOR 4. IT IS NOT SPENT.");
  add(lines, {"          EACH LEVEL ADDS THE CLASS'S HP (AND SP) AND RAISES THE",
              "          MAXIMUM ATTACK WITH THE LEVEL."});
}

void shop(Lines& lines) {
  add(lines, {"THE SHOP",
              "  A DIGIT SHOWS THE OFFER BESIDE THE WEAPON IN HAND; Y BUYS IT. THE",
              "  MAXIMUM ATTACK IS WORKED OUT AGAIN WITH THE NEW WEAPON.",
              "  WEAPON               ATTACK    PRICE"});
  for (const ShopWeapon& weapon : kShopWeapons) {
    lines.push_back("  " + leftAligned(std::string(weapon.name), 20) + rightAligned(number(weapon.attack), 7) +
                    rightAligned(number(weapon.price), 9));
  }
}

void deathAndSave(Lines& lines) {
  add(lines, {
      "DEATH AND THE SAVE",
      "  A CHARACTER WHOSE HP FALL TO 0 OR BELOW DIES AND ENTERS THE HALL OF",
      "  FAME; SO DOES ONE REPLACED FROM THE START MENU. S IN A FIGHT SAVES",
      "  THE GAME; L IN THE START MENU LOADS IT AGAIN. A SAVE OF A DEAD",
      "  CHARACTER CANNOT BE LOADED. IF A FIGHT WAS CUT OFF, THE NEXT START",
      "  BRINGS THE CHARACTER BACK AS BEFORE IT, OR OFFERS THE NEWER SAVE.",
      "THE START MENU",
      "  ENTER OR C CONTINUES, L LOADS THE SAVED GAME, N MAKES A NEW",
      "  CHARACTER, H OR ? SHOWS THIS HELP, F THE HALL OF FAME, Q OR ESC",
      "  QUITS. ESC ALSO GOES BACK FROM EVERY OTHER SCREEN OF THE LAUNCHER.",
  });
}

}  // namespace

std::vector<std::string> howToPlayLines() {
  Lines lines;
  fightKeys(lines);
  classes(lines);
  spells(lines);
  town(lines);
  shop(lines);
  deathAndSave(lines);
  return lines;
}

std::vector<std::vector<std::string>> howToPlayPages(std::size_t rows) {
  // The sections, each a heading and the lines under it.
  std::vector<Lines> sections;
  for (const std::string& line : howToPlayLines()) {
    if (sections.empty() || line.front() != ' ') sections.emplace_back();
    sections.back().push_back(line);
  }
  std::vector<Lines> pages(1);
  for (const Lines& section : sections) {
    if (!pages.back().empty() && pages.back().size() + section.size() > rows) pages.emplace_back();
    for (const std::string& line : section) {
      if (pages.back().size() == rows) pages.emplace_back();
      pages.back().push_back(line);
    }
  }
  return pages;
}

namespace {

constexpr int kFirstRow = 4;
constexpr std::size_t kRowsPerPage = 17;

void drawHelpPage(console::Console& console, const Lines& page, std::size_t number, std::size_t count) {
  screens::drawPage(console, "HOW TO PLAY");
  int row = kFirstRow;
  for (const std::string& line : page) {
    const bool heading = line.front() != ' ';
    screens::writeAt(console, row++, screens::kTextColumn,
                     heading ? console::color::kYellow : console::color::kBrightWhite, line);
  }
  const std::string turn = number + 1 < count ? "ANY KEY: THE NEXT PAGE.  ESC: BACK." : "ANY KEY: BACK.";
  screens::writeAt(console, 22, screens::kTextColumn, console::color::kLightGrey,
                   "PAGE " + std::to_string(number + 1) + " OF " + std::to_string(count) + ".  " + turn);
}

}  // namespace

void showHowToPlay(console::Console& console) {
  const std::vector<Lines> pages = howToPlayPages(kRowsPerPage);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    drawHelpPage(console, pages[i], i, pages.size());
    if (console.readKey() == console::kEsc) return;
  }
}

bool showsHelpOn(console::Console& console, char key) {
  if (key != kHelpKey) return false;
  showHowToPlay(console);
  return true;
}

}  // namespace zuvav
