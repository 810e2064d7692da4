// Reading and writing a record of the hall of fame.
#include "hall_of_fame_record.h"

#include "item_format.h"
#include "ranks.h"

namespace game {
namespace {

// Turns one line of SCORES.DAT into a Record and back, and settles which of two records stands
// higher. Items have no labels, so readRecord and recordLine must keep the same order. Texts are
// cut on the way out, not while reading.
std::string cutText(const std::string& text) { return text.substr(0, kMaxRecordText); }

}  // namespace

Record readRecord(std::string_view line) {
  ItemReader in(line, std::string(kScoresFile));
  Record r;
  r.name = in.text();
  r.className = in.text();
  r.level = in.number();
  r.experience = in.number();
  r.gold = in.number();
  r.date = in.text();
  r.fate = in.text();
  // The end is tested before text(), which throws when no item is left.
  r.rank = in.atEnd() ? std::string(rankOf(r.level).name) : in.text();
  // Leaving detailed false here makes recordLine write the line back without character items
  // instead of adding zeros.
  if (in.atEnd()) return r;
  r.detailed = true;
  r.weapon = in.text();
  r.weaponAttack = in.number();
  r.strength = in.number();
  r.intelligence = in.number();
  r.agility = in.number();
  r.luck = in.number();
  return r;
}

Record boundedRecord(Record r) {
  // The pointers reach into the by-value copy, so the caller's record keeps its full texts.
  for (std::string* text : {&r.name, &r.className, &r.date, &r.fate, &r.rank, &r.weapon}) *text = cutText(*text);
  return r;
}

std::string recordLine(const Record& record) {
  const Record r = boundedRecord(record);
  ItemWriter out;
  out.text(r.name).text(r.className).number(r.level).number(r.experience).number(r.gold).text(r.date).text(r.fate);
  out.text(r.rank);
  if (r.detailed) {
    out.text(r.weapon).number(r.weaponAttack).number(r.strength).number(r.intelligence).number(r.agility).number(r.luck);
  }
  return out.endLine().content();
}

bool ranksAbove(const Record& a, const Record& b) {
  if (a.experience != b.experience) return a.experience > b.experience;
  if (a.victorious() != b.victorious()) return a.victorious();
  if (a.level != b.level) return a.level > b.level;
  // Equal records give false both ways, as a sort's comparison requires.
  return a.gold > b.gold;
}

}  // namespace game
