// The combat screen's frame, labels and fields, as tables.
#include "combat_screen.h"

#include <array>
#include <cstring>
#include <string>

#include "console/text.h"

namespace combat {
namespace {

using namespace console::box;

// One run of a frame character: columns first to last.
struct Run {
  // Both ends are inclusive, so one cell has first equal to last: {40, 40, kVertical} is a single
  // character, while {6, 39, kHorizontal} covers 39 - 6 + 1 = 34 cells.
  int first;
  int last;
  unsigned char code;
};

struct FrameRow {
  int lastColumn;  // the row's text runs from column 3 to here
  std::array<Run, 8> runs;
  // Only the first runCount entries count. The rest of the eight are zeroed by the initializer,
  // and their column 0 lies before the row's text, so they must not be drawn.
  int runCount;
};

// Used for rows 3, 4 and 6 to 12, where the upper panels meet at column 40. Row 13 ends that
// divider with a tee and starts the one at column 43, which kLowerSides carries on through rows 14
// and 16 to 21.
constexpr FrameRow kSides = {77, {{{3, 3, kVertical}, {40, 40, kVertical}, {77, 77, kVertical}}}, 3};
constexpr FrameRow kLowerSides = {77, {{{3, 3, kVertical}, {43, 43, kVertical}, {77, 77, kVertical}}}, 3};

// Rows 1 to 23. The outer box has cut corners: each corner steps in by two
// columns over one row.
constexpr std::array<FrameRow, 23> kFrame = {{
    {75, {{{5, 5, kDownRight}, {6, 39, kHorizontal}, {40, 40, kTeeDown}, {41, 74, kHorizontal}, {75, 75, kDownLeft}}}, 5},
    {77, {{{3, 3, kDownRight}, {4, 4, kHorizontal}, {5, 5, kUpLeft}, {40, 40, kVertical},
           {75, 75, kUpRight}, {76, 76, kHorizontal}, {77, 77, kDownLeft}}}, 7},
    kSides,
    kSides,
    {77, {{{3, 3, kTeeRight}, {4, 39, kHorizontal}, {40, 40, kCross}, {41, 76, kHorizontal}, {77, 77, kTeeLeft}}}, 5},
    kSides, kSides, kSides, kSides, kSides, kSides, kSides,
    {77, {{{3, 3, kTeeRight}, {4, 39, kHorizontal}, {40, 40, kTeeUp}, {41, 42, kHorizontal},
           {43, 43, kTeeDown}, {44, 76, kHorizontal}, {77, 77, kTeeLeft}}}, 7},
    kLowerSides,
    {77, {{{3, 3, kTeeRight}, {4, 42, kHorizontal}, {43, 43, kCross}, {44, 76, kHorizontal}, {77, 77, kTeeLeft}}}, 5},
    kLowerSides, kLowerSides, kLowerSides, kLowerSides, kLowerSides, kLowerSides,
    {77, {{{3, 3, kUpRight}, {4, 4, kHorizontal}, {5, 5, kDownLeft}, {43, 43, kVertical},
           {75, 75, kDownRight}, {76, 76, kHorizontal}, {77, 77, kUpLeft}}}, 7},
    {75, {{{5, 5, kUpRight}, {6, 42, kHorizontal}, {43, 43, kTeeUp}, {44, 74, kHorizontal}, {75, 75, kUpLeft}}}, 5},
}};

constexpr int kFrameFirstColumn = 3;

// Starts with a row of blanks and lays the runs over it, so columns that no run names stay spaces.
// Row 1 ends at column 75 and gives 75 - 3 + 1 = 73 cells; its corner at column 5 lands at index
// 2, after two blanks.
std::string frameText(const FrameRow& row) {
  std::string text(static_cast<std::size_t>(row.lastColumn - kFrameFirstColumn + 1), ' ');
  for (int i = 0; i < row.runCount; ++i) {
    const Run& run = row.runs[i];
    for (int column = run.first; column <= run.last; ++column) {
      // The index is not checked: a run must stay between column 3 and the row's lastColumn, or
      // this writes outside the string.
      text[column - kFrameFirstColumn] = static_cast<char>(run.code);
    }
  }
  return text;
}

// A fixed text of the screen.
struct Label {
  int row;
  int column;
  int color;
  std::string_view text;
};

constexpr std::array<Label, 9> kMenuAndTitles = {{
    {14, 18, console::color::kLightBlue, "MENU OPTIONS"},
    {14, 55, console::color::kLightBlue, "MESSAGE BOX"},
    {16, 16, console::color::kLightCyan, "(F) FIGHT"},
    {17, 16, console::color::kLightCyan, "(C) CAST SPELL"},
    {18, 16, console::color::kLightCyan, "(V) VIEW STATS"},
    {19, 16, console::color::kLightCyan, "(T) ENTER TOWN"},
    {20, 16, console::color::kLightCyan, "(R) RUN AWAY"},
    {21, 16, console::color::kLightCyan, "(S) SAVE GAME"},
    {22, 16, console::color::kBrightWhite, "(Q) QUIT GAME"},
}};

// Where one panel puts its labels and values; the two panels differ only in
// these columns.
struct PanelLayout {
  int labelColumn;        // NAME:, CLASS:, LEVEL:
  int experienceColumn;   // EXPERIENCE: and STRENGTH =, AGILITY =
  int goldColumn;         // GOLD:
  int weaponColumn;       // WEAPON:
  int pointsColumn;       // HP and SP
  int rightColumn;        // INTELLIGENCE = and LUCK =
};

// The blanking tables further down repeat the sums of these columns and the label lengths, such as
// 63 + 5 = 68 for the enemy's gold. A column moved here must be moved there too.
constexpr PanelLayout kCharacterPanel = {8, 6, 26, 11, 12, 21};
constexpr PanelLayout kEnemyPanel = {45, 43, 63, 48, 49, 58};

// The values a panel shows, whichever side it is.
struct PanelValues {
  // The strings are borrowed from the game's character or enemy, not copied. An object of this
  // type serves one drawing call and must not outlive that game.
  const std::string& name;
  const std::string& className;
  float level, experience, gold;
  const std::string& weaponName;
  float hp, maxHp, sp, maxSp, strength, intelligence, agility, luck;
};

PanelValues characterValues(const Game& game) {
  const Character& c = game.character;
  // Filled by position, so the order must be that of PanelValues; two floats swapped by mistake
  // would still compile.
  return {c.name, c.className, c.level, c.experience, c.gold, c.weaponName, c.hp, c.maxHp,
          c.sp, c.maxSp, c.strength, c.intelligence, c.agility, c.luck};
}

PanelValues enemyValues(const Game& game) {
  const Enemy& e = game.enemy;
  // The enemy's expReward and goldReward take the places of experience and gold, and so appear
  // under the same two labels.
  return {e.name, e.className, e.level, e.expReward, e.goldReward, e.weaponName, e.hp, e.maxHp,
          e.sp, e.maxSp, e.strength, e.intelligence, e.agility, e.luck};
}

void writeAt(console::Console& console, int row, int column, std::string_view text) {
  console.moveCursor(row, column);
  console.writeText(text);
}

void numberAt(console::Console& console, int row, int column, float x) {
  console.moveCursor(row, column);
  console.writeNumber(x);
}

// "HP  " or "SP  " is followed by the current value, the separator and the maximum.
void pointsLine(Game& game, float current, float maximum) {
  // The caller has already put the cursor behind the label. The maximum starts where the separator
  // ends, so its column shifts with the length of the current value; the blanking tables therefore
  // clear the whole line as one field of 21 cells.
  game.console.writeNumber(current);
  game.console.writeText(game.handOff.separatorText);
  game.console.writeNumber(maximum);
}

void drawPanel(Game& game, const PanelLayout& at, const PanelValues& v) {
  console::Console& console = game.console;
  // "NAME:  " and "CLASS: " both fill seven cells, so their values start at column 15 for the
  // character and 52 for the enemy. "LEVEL:" fills only six, hence the number one column earlier,
  // at 14 and 51.
  const int valueColumn = at.labelColumn + 7;
  console.setColor(console::color::kLightRed);
  writeAt(console, 2, at.labelColumn, "NAME:  ");
  writeAt(console, 3, at.labelColumn, "CLASS: ");
  writeAt(console, 4, at.labelColumn, "LEVEL:");
  console.setColor(console::color::kBrightWhite);
  writeAt(console, 2, valueColumn, v.name);
  writeAt(console, 3, valueColumn, v.className);
  numberAt(console, 4, valueColumn - 1, v.level);
  console.setColor(console::color::kLightCyan);
  writeAt(console, 6, at.experienceColumn, "EXPERIENCE:");
  console.setColor(console::color::kBrightWhite);
  numberAt(console, 6, at.experienceColumn + 11, v.experience);
  console.setColor(console::color::kYellow);
  writeAt(console, 6, at.goldColumn, "GOLD:");
  console.setColor(console::color::kBrightWhite);
  numberAt(console, 6, at.goldColumn + 5, v.gold);
  console.setColor(console::color::kLightGreen);
  writeAt(console, 7, at.weaponColumn, "WEAPON:  ");
  // Continues at the cursor, nine cells after weaponColumn. drawPanelValues reaches the same place
  // with weaponColumn + 9.
  console.writeText(v.weaponName);
  console.setColor(console::color::kBrightWhite);
  writeAt(console, 8, at.pointsColumn, "HP  ");
  pointsLine(game, v.hp, v.maxHp);
  writeAt(console, 9, at.pointsColumn, "SP  ");
  pointsLine(game, v.sp, v.maxSp);
  writeAt(console, 11, at.experienceColumn, "STRENGTH =");
  console.writeNumber(v.strength);
  writeAt(console, 11, at.rightColumn, "INTELLIGENCE =");
  console.writeNumber(v.intelligence);
  writeAt(console, 12, at.experienceColumn, "AGILITY =");
  console.writeNumber(v.agility);
  writeAt(console, 12, at.rightColumn, "LUCK =");
  console.writeNumber(v.luck);
}

// The value fields of one panel, each followed by its place on the row.
void drawPanelValues(Game& game, const PanelLayout& at, const PanelValues& v) {
  // Labels are not written again, so drawPanel must have run before. The offsets are the lengths
  // of its labels: "INTELLIGENCE =" has 14 characters, which puts the character's value at 21 + 14
  // = 35. A label that changes length needs its offset changed here.
  console::Console& console = game.console;
  console.setColor(console::color::kBrightWhite);
  numberAt(console, 6, at.experienceColumn + 11, v.experience);
  numberAt(console, 6, at.goldColumn + 5, v.gold);
  console.setColor(console::color::kLightGreen);
  writeAt(console, 7, at.weaponColumn + 9, v.weaponName);
  console.setColor(console::color::kBrightWhite);
  console.moveCursor(8, at.pointsColumn + 4);
  pointsLine(game, v.hp, v.maxHp);
  console.moveCursor(9, at.pointsColumn + 4);
  pointsLine(game, v.sp, v.maxSp);
  numberAt(console, 11, at.experienceColumn + 10, v.strength);
  numberAt(console, 11, at.rightColumn + 14, v.intelligence);
  numberAt(console, 12, at.experienceColumn + 9, v.agility);
  numberAt(console, 12, at.rightColumn + 6, v.luck);
}

// A place that the blanking operations clear, and how many cells.
struct Field {
  int row;
  int column;
  int cells;
};

// The widths stop short of the frame: the weapon field covers columns 20 to 39, and the divider
// stands at 40. A wider field would erase it.
constexpr std::array<Field, 9> kCharacterFields = {{
    {6, 17, 7}, {6, 31, 7}, {7, 20, 20}, {8, 16, 21}, {9, 16, 21},
    {11, 16, 3}, {11, 35, 3}, {12, 15, 3}, {12, 27, 3},
}};

// The weapon field covers columns 57 to 76, right up to the border at 77.
constexpr std::array<Field, 12> kEnemyFields = {{
    {2, 52, 22}, {3, 52, 22}, {4, 51, 7}, {6, 54, 7}, {6, 68, 7}, {7, 57, 20},
    {8, 53, 21}, {9, 53, 21}, {11, 53, 3}, {11, 72, 3}, {12, 52, 3}, {12, 64, 3},
}};

template <std::size_t N>
void blankFields(Game& game, const std::array<Field, N>& fields) {
  // The blanks go out in whatever colour is set, and the cursor stays behind the last field, so a
  // caller must place it again before writing.
  for (const Field& field : fields) {
    writeAt(game.console, field.row, field.column, std::string(static_cast<std::size_t>(field.cells), ' '));
  }
}

}  // namespace

// This clears the whole screen, so panels and messages have to be drawn after it, as
// encounterStart does.
void drawFrame(Game& game) {
  console::Console& console = game.console;
  console.setColor(console::color::kLightGrey);
  console.clearScreen();
  for (int row = 1; row <= static_cast<int>(kFrame.size()); ++row) {
    console.moveCursor(row, kFrameFirstColumn);
    // Screen rows count from 1 and the table from 0.
    console.writeText(frameText(kFrame[row - 1]), true);
  }
}

void drawPanels(Game& game) {
  drawPanel(game, kCharacterPanel, characterValues(game));
  for (const Label& label : kMenuAndTitles) {
    game.console.setColor(label.color);
    writeAt(game.console, label.row, label.column, label.text);
  }
  drawPanel(game, kEnemyPanel, enemyValues(game));
}

namespace {

// The twenty numbers the value redraw writes, in one row for comparing.
ShownNumbers shownNumbers(const Game& game) {
  // Every number drawPanelValues writes must be listed here, ten for each side. One left out could
  // change without causing a redraw, and the old value would stay on the screen.
  const Character& c = game.character;
  const Enemy& e = game.enemy;
  return {c.experience, c.gold, c.hp, c.maxHp, c.sp, c.maxSp, c.strength, c.intelligence, c.agility, c.luck,
          e.expReward, e.goldReward, e.hp, e.maxHp, e.sp, e.maxSp, e.strength, e.intelligence, e.agility, e.luck};
}

// Compared by their bits: -0 and 0, or two NaNs, show differently or alike
// as their text does, never by the rules of float comparison.
bool sameNumbers(const ShownNumbers& a, const ShownNumbers& b) {
  return std::memcmp(a.data(), b.data(), sizeof(float) * a.size()) == 0;
}

}  // namespace

// Before every key: the values that have not changed are on a screen that
// has not changed either, so nothing is written, and the cursor and colour
// are left where the redraw would leave them.
void drawValues(Game& game) {
  ValuesShown& shown = game.valuesShown;
  console::Console& out = game.console;
  const ShownNumbers numbers = shownNumbers(game);
  // One difference is enough for a full redraw of both panels. The separator is tested because it
  // is part of the HP and SP lines; names, classes and levels are not, since drawPanelValues does
  // not write them.
  if (shown.revision == out.screen().revision() && sameNumbers(shown.numbers, numbers) &&
      shown.characterWeapon == game.character.weaponName && shown.enemyWeapon == game.enemy.weaponName &&
      shown.separator == game.handOff.separatorText) {
    out.setColor(console::color::kBrightWhite);
    out.moveCursor(shown.cursorRow, shown.cursorColumn);
    return;
  }
  drawPanelValues(game, kCharacterPanel, characterValues(game));
  drawPanelValues(game, kEnemyPanel, enemyValues(game));
  // Read after the drawing, so that a change of revision made by the redraw itself is already
  // included and does not force another one on the next pass.
  shown.revision = out.screen().revision();
  shown.numbers = numbers;
  shown.characterWeapon = game.character.weaponName;
  shown.enemyWeapon = game.enemy.weaponName;
  shown.separator = game.handOff.separatorText;
  // The last field written is the enemy's luck, and where the cursor ends depends on that number's
  // length, so the place is remembered instead of worked out from the layout.
  shown.cursorRow = out.screen().cursorRow();
  shown.cursorColumn = out.screen().cursorColumn();
}

// drawValues leaves these three fields alone, so after blankEnemyFields only this call or
// drawPanels brings them back.
void drawEnemyHeading(Game& game) {
  console::Console& console = game.console;
  console.setColor(console::color::kBrightWhite);
  writeAt(console, 2, kEnemyPanel.labelColumn + 7, game.enemy.name);
  writeAt(console, 3, kEnemyPanel.labelColumn + 7, game.enemy.className);
  numberAt(console, 4, kEnemyPanel.labelColumn + 6, game.enemy.level);
}

void clearMessageBox(Game& game) {
  // Built once and reused. The blanks end at column 74, so a message starting at column 47 has 28
  // cells that this will clear; the rest of a longer one would stay.
  static const std::string blanks(29, ' ');
  for (int row = kMessageFirstRow; row <= kMessageLastRow; ++row) writeAt(game.console, row, 46, blanks);
}

void blankEnemyFields(Game& game) { blankFields(game, kEnemyFields); }

void blankCharacterFields(Game& game) { blankFields(game, kCharacterFields); }

void writeMessage(Game& game, int row, std::string_view text) { writeAt(game.console, row, kMessageColumn, text); }

void startMessage(Game& game, int row, int colorNumber) {
  // Writes no text itself: the caller's next writeText begins at this place, in this colour, and
  // later rows keep the colour until it is changed.
  game.console.setColor(colorNumber);
  game.console.moveCursor(row, kMessageColumn);
}

void pressAnyKey(Game& game, int row) {
  game.console.setColor(console::color::kBrightWhite);
  writeMessage(game, row, "PRESS ANY KEY");
  // The key goes to anyKey, not menuKey, so the command read by commandLoop is kept.
  game.anyKey = game.console.readKey();
}

void notice(Game& game, std::string_view text) {
  // The box is cleared before the text but not after the key, so the notice stays visible until
  // something else clears or overwrites it.
  clearMessageBox(game);
  startMessage(game, kMessageFirstRow, console::color::kLightRed);
  game.console.writeText(text);
  pressAnyKey(game, 18);
}

}  // namespace combat
