// The help's text, built from the game's tables, and its screens.
#include "how_to_play.h"

#include <optional>

#include "console/number_text.h"
#include "console/vocabulary.h"
#include "game/classes.h"
#include "game/ranks.h"
#include "game/spell_book.h"
#include "hall_of_fame.h"
#include "screens.h"
#include "shop.h"
#include "town.h"

namespace zuvav {
namespace {

// Writes the help as one flat list of lines, splits it into pages and shows them until a key
// leaves. The first character of a line carries meaning: a line that does not begin with a space
// is a heading, which opens a section in howToPlayPages and is drawn yellow by drawLines. Text
// under a heading must therefore be indented, and no line may be empty, since both look at its
// front character. Prices, ranks, classes, spells and weapons come from the game's tables and
// follow them, while keys and odds are typed text. showHowToPlay draws a page, reads a key and
// lets pageAfter choose what comes next.
std::string number(double x) { return console::fileForm(static_cast<float>(x)); }

using screens::leftAligned;
using screens::rightAligned;

using Lines = std::vector<std::string>;

// For fixed text only; lines that hold values from the tables are pushed one at a time between
// calls.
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
      "  ENTER   AFTER \"NO BATTLE\": THE NEXT ENCOUNTER.",
      "  HOW A FIGHT TAKES THESE KEYS, AND WHEN IT DOES NOT: \"IN A FIGHT\".",
  });
}

// The odds are typed in, not taken from a table, so a change to them in combat must be made here
// by hand.
void runningAway(Lines& lines) {
  add(lines, {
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
  // There is no default, so a compiler that checks enum switches can point out an effect without a
  // text. Such an effect would get the empty text below.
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
  // Starts empty, so the first spell names its page. After that a page is named only where it
  // differs from the row before: three spells of one page give one name and two blank fields. The
  // offers must stand grouped by page, or a name would come up twice.
  std::string_view page;
  for (const game::SpellOffer& spell : game::spellOffers(caster.spellBook)) {
    const std::string where = spell.page == page ? "" : std::string(spell.page);
    page = spell.page;
    // The star marks a spell whose cost is not tested against the SP before it is cast.
    lines.push_back("  " + leftAligned(where, 11) + spell.key + ") " + leftAligned(std::string(spell.name), 9) +
                    rightAligned(number(spell.cost), 6) + " SP  " + effectText(spell) + (spell.testsSp ? "" : " *"));
  }
  // The star is explained under this book alone. If a spell of another book stopped testing the
  // SP, its star would stand there without a meaning.
  if (caster.spellBook == game::SpellBook::Necromancer) {
    add(lines, {"  AT FULL HP AND SP, C OPENS ONLY THE DEATH PAGE. * PAID EVEN WHEN",
                "  IT LEAVES THE SP BELOW ZERO; OTHER SPELLS THEN WAIT FOR THE SP",
                "  BOUGHT BACK IN THE TOWN (P)."});
  }
}

void spells(Lines& lines) {
  for (const game::CharacterClass& characterClass : game::kCharacterClasses) {
    // Classes without a book are passed over here; classes() tells that they have no spells.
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
    const std::size_t spellCount = game::spellOffers(characterClass.spellBook).size();
    // Fifteen spaces are the indent of 2 and the name field of 13, so the second and third lines
    // of a class begin under its "MAX. ATTACK".
    lines.push_back(std::string(15, ' ') + "X LEVEL / " + number(characterClass.attackDivisor) + "; " +
                    (spellCount == 0 ? "NO SPELLS" : std::to_string(spellCount) + " SPELLS"));
    std::string gains = number(characterClass.perLevel.hp) + " HP";
    // A class that gains no SP is told its HP alone, not a gain of zero.
    if (characterClass.perLevel.sp > 0) gains += ", " + number(characterClass.perLevel.sp) + " SP";
    lines.push_back(std::string(15, ' ') + "EACH TRAINING ADDS " + gains + " X THE OLD LEVEL");
  }
}

void town(Lines& lines) {
  add(lines, {
      "THE TOWN",
      "  T IN A FIGHT WITH NO ENEMY PRESENT LEADS TO THE TOWN.",
      "  R       REST: HP BACK TO THEIR MAXIMUM, FOR NOTHING.",
  });
  // The town's own constants and price functions are used from here on, so the help cannot quote
  // another price than they give.
  lines.push_back("  P       SPELL POINTS FOR " + number(kSpellPointPricePerLevel) +
                  " GOLD X LEVEL A POINT, AS MANY AS THE");
  lines.emplace_back("          GOLD PAYS FOR (RESTING BRINGS BACK NO SP).");
  lines.push_back("  T       TRAIN A LEVEL: " + number(kTrainingExperienceFactor) +
                  " X LEVEL X LEVEL EXPERIENCE (NOT SPENT)");
  // The argument is the level the character has, not the one it trains for: the values for 1 are
  // the price of level 2, those for 2 the price of level 3.
  lines.push_back("          AND " + number(kTrainingGoldFactor) + " X LEVEL X LEVEL GOLD; " +
                  number(experienceToTrain(1)) + " AND " + number(trainingPrice(1)) + " FOR LEVEL 2,");
  lines.push_back("          " + number(experienceToTrain(2)) + " AND " + number(trainingPrice(2)) + " FOR 3, " +
                  number(experienceToTrain(3)) + " AND " + number(trainingPrice(3)) + " FOR 4. THE TOWN SAYS");
  add(lines, {"          \"YOU CAN TRAIN NOW\" WHEN BOTH ARE THERE."});
  lines.push_back("  A       STRENGTH +1 FOR " + number(kStrengthGoldFactor) + " GOLD X LEVEL X (POINTS BOUGHT + 1),");
  add(lines, {"          FOR GOOD: EVERY CLASS STRIKES BY STRENGTH.",
              "  S       THE SHOP: WEAPONS FOR GOLD (BELOW).",
              "  L       LEAVE FOR THE NEXT FIGHT.",
              "  Q, ESC  QUIT; THE NEXT START FINDS THE CHARACTER IN THE TOWN."});
  lines.push_back("  G       RETIRE IN GLORY, AT THE LAST RANK (" + std::string(game::lastRank().name) + ").");
}

void ranks(Lines& lines) {
  lines.emplace_back("RANKS");
  // The line begins with one space and each rank's part with another, which gives wrapped lines
  // the two spaces of indent that keep them from being taken for headings.
  std::string line = " ";
  for (const game::Rank& rank : game::kRanks) {
    // The last rank is recognised by its address, so the loop must go over the table by reference,
    // and lastRank must refer to an element of the same table. With a copy on either side the list
    // would end in a comma.
    const std::string part = " " + std::string(rank.name) + " FROM LEVEL " + number(rank.fromLevel) +
                             (&rank == &game::lastRank() ? "." : ",");
    // Tested before the part is added, so a rank is not split between two lines. A line of exactly
    // kTextWidth characters still fits.
    if (line.size() + part.size() > screens::kTextWidth) {
      lines.push_back(line);
      line = " ";
    }
    line += part;
  }
  // The loop pushes a line only when the next rank does not fit, so the last one is still waiting
  // here.
  lines.push_back(line);
  const std::string last(game::lastRank().name);
  lines.push_back("  A " + last + " MAY RETIRE IN GLORY FROM THE TOWN (G): THE HALL OF");
  // Put together from the same prefix and rank name as gloriousFate, so the help quotes the fate
  // as the hall records it.
  lines.push_back("  FAME RECORDS \"" + std::string(kFateRetiredAs) + last + "\", ABOVE THE OTHERS OF THE SAME");
  lines.emplace_back("  EXPERIENCE, AND A NEW CHARACTER CAN BEGIN.");
}

void shop(Lines& lines) {
  add(lines, {"THE SHOP",
              "  A DIGIT SHOWS THE OFFER BESIDE THE WEAPON IN HAND; Y BUYS IT. THE",
              "  MAXIMUM ATTACK IS WORKED OUT AGAIN WITH THE NEW WEAPON. THE WEAPON",
              "  IN HAND IS NOT SOLD AGAIN, AND AN OFFER THAT WOULD LOWER THE",
              "  MAXIMUM ATTACK SAYS SO BEFORE IT ASKS. EACH RANK OPENS A WEAPON.",
              "  WEAPON               ATTACK    PRICE  FROM LEVEL"});
  for (const ShopWeapon& weapon : kShopWeapons) {
    // The fields end at columns 22, 29, 38 and 50, and the header above is spaced by hand to
    // match. A change of a width here needs the same change there.
    lines.push_back("  " + leftAligned(std::string(weapon.name), 20) + rightAligned(number(weapon.attack), 7) +
                    rightAligned(number(weapon.price), 9) + rightAligned(number(weapon.fromLevel), 12));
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

void theHelp(Lines& lines) {
  add(lines, {
      "THIS HELP",
      "  DOWN, PGDN, SPACE OR ANY OTHER KEY TURNS TO THE NEXT PAGE, UP OR",
      "  PGUP BACK; HOME AND END GO TO THE FIRST AND THE LAST PAGE. ESC OR Q",
      "  LEAVES AT ONCE, AND ON THE LAST PAGE SO DOES EVERY KEY THAT WOULD",
      "  TURN IT.",
  });
}

}  // namespace

const std::vector<std::string>& fightRuleLines() {
  // Built on the first call and kept, so the reference stays valid for both users, the help and
  // the screen before the first fight. Its 16 lines fill rows 4 to 19 of that screen, whose note
  // stands on row 21; a page of the help has room for 17.
  static const Lines lines = {
      std::string(kFightRulesHeading),
      "  A FIGHT TAKES ONE KEY AT A TIME, AND WHAT A KEY DOES DEPENDS ON",
      "  WHERE THE FIGHT WAITS:",
      "  \"PRESS ANY KEY\" THE NEXT KEY ONLY GOES ON, WHATEVER IT IS: A Q OR",
      "                  AN S PRESSED THEN NEITHER QUITS NOR SAVES.",
      "  \"NO BATTLE\"     AFTER ITS KEY, ENTER BRINGS THE NEXT ENCOUNTER,",
      "                  AND T THE TOWN.",
      "  AN ENEMY        THE TOWN IS ENTERED ONLY BETWEEN ENCOUNTERS: HERE T",
      "                  ANSWERS \"NOT IN COMBAT\" AND THE FIGHT GOES ON.",
      "                  R MAY FAIL: THE ENEMY THEN STRIKES.",
      "  ESC, Q          LEAVE THE GAME AT ONCE, ALSO IN THE MIDDLE OF A",
      "                  FIGHT, WITHOUT A QUESTION. THE CHARACTER IS KEPT",
      "                  FOR THE NEXT START, WHICH BRINGS A NEW ENCOUNTER.",
      "                  ESC ALSO CLOSES THE SPELLS AND THE STATS, SO ONE",
      "                  ESC TOO MANY LEAVES THE GAME.",
      "  \"(Y/N)\"         A WEAPON THE ENEMY LEFT WAITS FOR Y OR N.",
  };
  return lines;
}

std::vector<std::string> howToPlayLines() {
  Lines lines;
  fightKeys(lines);
  // Placed right behind the keys of a fight, whose last line sends the player to these rules.
  lines.insert(lines.end(), fightRuleLines().begin(), fightRuleLines().end());
  runningAway(lines);
  classes(lines);
  spells(lines);
  town(lines);
  ranks(lines);
  shop(lines);
  deathAndSave(lines);
  theHelp(lines);
  return lines;
}

std::vector<std::vector<std::string>> howToPlayPages(std::size_t rows) {
  // The sections, each a heading and the lines under it.
  std::vector<Lines> sections;
  for (const std::string& line : howToPlayLines()) {
    // The first line opens a section even if it is indented, so that back() below has something to
    // refer to.
    if (sections.empty() || line.front() != ' ') sections.emplace_back();
    sections.back().push_back(line);
  }
  // The rules of a fight stand on a page of their own, as on the screen
  // before a new character's first fight.
  const auto ownPage = [](const Lines& section) { return section.front() == kFightRulesHeading; };
  // Starts with one empty page, so back() is valid and the result is never without a page, which
  // pageAfter relies on.
  std::vector<Lines> pages(1);
  bool lastOwnPage = false;
  for (const Lines& section : sections) {
    // A section is kept whole where it can be. With 17 rows and 10 lines on the page, a section of
    // 7 still fits, while one of 8 begins a new page.
    const bool full = pages.back().size() + section.size() > rows;
    // An empty page is used as it is, or a blank one would come before the section. lastOwnPage
    // keeps the section behind the fight rules off their page, even if it would fit.
    if (!pages.back().empty() && (full || ownPage(section) || lastOwnPage)) pages.emplace_back();
    for (const std::string& line : section) {
      // Reached only inside a section longer than a whole page, which goes on at the top of the
      // next one.
      if (pages.back().size() == rows) pages.emplace_back();
      pages.back().push_back(line);
    }
    lastOwnPage = ownPage(section);
  }
  return pages;
}

std::optional<std::size_t> pageAfter(int key, std::size_t page, std::size_t count) {
  using namespace console::move;
  // `count` must be at least 1: the type is unsigned, and 0 would wrap to a huge last page.
  const std::size_t last = count - 1;
  switch (key) {
    case kUp:
    // Up on the first page stays there; going back does not leave the help.
    case kPageUp: return page == 0 ? 0 : page - 1;
    case kHome: return 0;
    case kEnd: return last;
    case console::kEsc:
    case 'q':
    case 'Q': return std::nullopt;
    default: break;  // Down, Page Down, Space and every other key turn the page
  }
  // Turning on from the last page closes the help. End does not come here, so it is safe to press
  // twice.
  if (page == last) return std::nullopt;
  return page + 1;
}

namespace {

constexpr int kFirstRow = 4;
constexpr int kFooterRow = 22;
// Rows 4 to 20 hold the page, and row 21 stays blank above the footer on 22.
constexpr std::size_t kRowsPerPage = 17;

void drawLines(console::Console& console, int row, const Lines& lines) {
  for (const std::string& line : lines) {
    const bool heading = line.front() != ' ';
    screens::writeAt(console, row++, screens::kTextColumn,
                     heading ? console::color::kYellow : console::color::kBrightWhite, line);
  }
}

// What the keys do from this page: only what they can do here is told.
std::string footer(std::size_t page, std::size_t count) {
  // Pages are counted from 0 inside and from 1 for the player, so page 0 of 5 reads "PAGE 1 OF 5."
  std::string text = "PAGE " + std::to_string(page + 1) + " OF " + std::to_string(count) + ".";
  const bool last = page + 1 == count;
  if (!last) text += "  SPACE OR DOWN: ON.";
  if (page > 0) text += "  UP: BACK.";
  // On the last page Space leaves like Esc and Q, as pageAfter has it; the two must be changed
  // together.
  text += last ? "  SPACE, ESC OR Q: LEAVE." : "  ESC OR Q: LEAVE.";
  return text;
}

void drawHelpPage(console::Console& console, const Lines& page, std::size_t number, std::size_t count) {
  screens::drawPage(console, "HOW TO PLAY");
  drawLines(console, kFirstRow, page);
  screens::writeAt(console, kFooterRow, screens::kTextColumn, console::color::kLightGrey, footer(number, count));
}

}  // namespace

void showHowToPlay(console::Console& console) {
  const std::vector<Lines> pages = howToPlayPages(kRowsPerPage);
  std::optional<std::size_t> page = 0;
  // An empty `page` is the one way out, so it is tested before the page is drawn again.
  while (page) {
    drawHelpPage(console, pages[*page], *page, pages.size());
    page = pageAfter(console.readKeyOrMove(), *page, pages.size());
  }
}

bool showsHelpOn(console::Console& console, char key) {
  // True tells the caller that the help has drawn over its screen and that it must draw itself
  // again, as showHallOfFame does in its loop.
  if (key != kHelpKey) return false;
  showHowToPlay(console);
  return true;
}

void showFightRules(console::Console& console) {
  screens::drawPage(console, "BEFORE YOUR FIRST FIGHT");
  drawLines(console, kFirstRow, fightRuleLines());
  // Stands on row 21, the row a page of the help leaves blank, so the rules above must end before
  // it.
  screens::writeAt(console, kFooterRow - 1, screens::kTextColumn, console::color::kLightGrey,
                   "HOW TO PLAY TELLS IT AGAIN: ? IN THE START MENU, H IN THE TOWN.");
  // The key is not looked at, so ? does not open the help from here but goes on like the others.
  screens::pressAnyKey(console, kFooterRow);
}

}  // namespace zuvav
