// The hand-off files: their layouts, item by item.
#include "handoff_files.h"

#include "console/files.h"
#include "console/game_number.h"
#include "item_format.h"

namespace game {
namespace {

// The largest CHARACTR.BAK the game can write: seventeen texts at their
// longest with their quotes, thirteen numbers at their longest
// ("-1.234568E-45"), the commas between the thirty items and nine line ends.
// Whatever the game accepts it can write back and read again.
constexpr std::size_t kLongestNumberText = 13;
// Six texts and eleven switches make the 17. Thirty items on nine lines need 30 - 9 = 21 commas,
// and each line end takes two bytes. An item added to the file must be counted here too.
constexpr std::size_t kLargestCharacterFile = 17 * (kMaxTextLength + 2) + 13 * kLongestNumberText + 21 + 9 * 2;
static_assert(kLargestCharacterFile <= console::FileStore::kMaxFileSize);

// Lines 1 to 7 of CHARACTR.BAK and VORNAL1.SAV.
void writeCharacterLines(ItemWriter& out, const Character& c) {
  // An item is known only by its place, so this order must match readCharacterLines. The class
  // code is left to the callers, because what follows it differs between the two files.
  out.text(c.name).endLine();
  out.text(c.className).number(c.level).endLine();
  out.number(c.experience).number(c.gold).endLine();
  out.number(c.hp).number(c.maxHp).endLine();
  out.number(c.sp).number(c.maxSp).endLine();
  out.number(c.strength).number(c.intelligence).number(c.agility).number(c.luck).endLine();
  out.text(c.weaponName).number(c.weaponAttack).number(c.maxAttack).endLine();
}

// The reader passes line ends as it does commas, so the order of the items counts and not their
// split into lines. A missing or bad item throws with c partly filled, which is why the callers
// pass a local character.
void readCharacterLines(ItemReader& in, Character& c) {
  c.name = in.text();
  c.className = in.text();
  c.level = in.number();
  c.experience = in.number();
  c.gold = in.number();
  c.hp = in.number();
  c.maxHp = in.number();
  c.sp = in.number();
  c.maxSp = in.number();
  c.strength = in.number();
  c.intelligence = in.number();
  c.agility = in.number();
  c.luck = in.number();
  c.weaponName = in.text();
  c.weaponAttack = in.number();
  c.maxAttack = in.number();
}

void writeSwitches(ItemWriter& out, const HandOff& handOff) {
  for (const std::string& value : handOff.switches) out.text(value);
  out.endLine();
}

void readSwitches(ItemReader& in, HandOff& handOff) {
  for (std::string& value : handOff.switches) value = in.text();
}

// The sum is made in double precision before gameNumber turns it into the value kept.
void shift(float& value, double by) { value = console::gameNumber(value + by); }

// The ten numbers that VORNAL1.SAV stores raised, moved by sign × addend.
Character shiftedForSave(Character c, double sign) {
  // With sign +1 a level of 5 becomes 5 + 17 = 22, and with -1 the 22 becomes 5 again. Experience,
  // weapon attack and maximum attack are stored as they are.
  shift(c.level, sign * kSaveLevelAddend);
  shift(c.gold, sign * kSaveGoldAddend);
  shift(c.hp, sign * kSaveHpAddend);
  shift(c.maxHp, sign * kSaveHpAddend);
  shift(c.sp, sign * kSaveSpAddend);
  shift(c.maxSp, sign * kSaveSpAddend);
  shift(c.strength, sign * kSaveAttributeAddend);
  shift(c.intelligence, sign * kSaveAttributeAddend);
  shift(c.agility, sign * kSaveAttributeAddend);
  shift(c.luck, sign * kSaveAttributeAddend);
  return c;
}

}  // namespace

// Fills the hand-off directly, so a file that ends early throws with the texts before that point
// already replaced. The other fields are not touched.
void readConfiguration(std::string_view content, HandOff& handOff) {
  ItemReader in(content, std::string(kConfigFile));
  handOff.cfgText1 = in.text();
  handOff.videoChoice = in.text();
  handOff.cfgText3 = in.text();
}

std::string configurationContent(const HandOff& handOff) {
  ItemWriter out;
  out.text(handOff.cfgText1).text(handOff.videoChoice).endLine();
  out.text(handOff.cfgText3).endLine();
  return out.content();
}

void readGameData(std::string_view content, HandOff& handOff) {
  ItemReader in(content, std::string(kGameDataFile));
  handOff.separatorText = in.text();
  handOff.gameText2 = in.text();
  handOff.gameText3 = in.text();
  handOff.gameText4 = in.text();
  // The switches follow the four texts as items 5 to 15, the numbers an error message would give
  // them.
  readSwitches(in, handOff);
}

std::string gameDataContent(const HandOff& handOff) {
  ItemWriter out;
  out.text(handOff.separatorText).text(handOff.gameText2).text(handOff.gameText3).text(handOff.gameText4).endLine();
  writeSwitches(out, handOff);
  return out.content();
}

void readCharacterFile(std::string_view content, Character& character, HandOff& handOff,
                       std::string_view fileName) {
  ItemReader in(content, std::string(fileName));
  Character read;
  // Starts from the caller's texts because this file holds only some of them: the configuration
  // texts, gameText2 and gameText4 keep their values.
  HandOff texts = handOff;
  readCharacterLines(in, read);
  read.classCode = in.text();
  texts.separatorText = in.text();
  texts.gameText3 = in.text();
  readSwitches(in, texts);
  // Both results are handed over only after the last item was read, so a file that throws leaves
  // the caller's character and texts as they were.
  character = read;
  handOff = texts;
}

std::string characterFileContent(const Character& character, const HandOff& handOff) {
  ItemWriter out;
  writeCharacterLines(out, character);
  out.text(character.classCode).text(handOff.separatorText).text(handOff.gameText3).endLine();
  writeSwitches(out, handOff);
  return out.content();
}

std::string optionsContent(std::string_view step) {
  ItemWriter out;
  out.text(step).endLine();
  return out.content();
}

std::string readOptions(std::string_view content) {
  ItemReader in(content, std::string(kOptionsFile));
  // Takes the first item only and does not compare it with the known steps; an empty file throws.
  return in.text();
}

std::string saveFileContent(const Character& character) {
  ItemWriter out;
  // The shift works on a copy, so the character in play keeps its real values after a save.
  writeCharacterLines(out, shiftedForSave(character, +1));
  out.text(character.classCode).endLine();
  return out.content();
}

Character readSaveFile(std::string_view content) {
  ItemReader in(content, std::string(kSaveFile));
  Character stored;
  readCharacterLines(in, stored);
  stored.classCode = in.text();
  // The addends come off only once everything is read, so the caller gets real values or an
  // exception, never the raised numbers.
  return shiftedForSave(stored, -1);
}

}  // namespace game
