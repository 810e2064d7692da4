// A record of the hall of fame, as SCORES.DAT keeps it in the game's item
// format, one a line: name, class, level, experience, gold, date, fate and
// the rank it held, then the character as it ended: its weapon and the
// weapon's attack, strength, intelligence, agility and luck. Records written
// before ranks end at the fate (their rank is worked out from their level),
// records written before the character was kept end at the rank. The
// launcher writes the file and shows it; the host reads every player's to
// show them together; both order them alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/files.h"

namespace game {

inline constexpr std::string_view kScoresFile = "SCORES.DAT";
inline constexpr std::string_view kFateKilled = "KILLED";
inline constexpr std::string_view kFateRetired = "RETIRED";
// A victor's fate: "RETIRED AS " and its rank.
inline constexpr std::string_view kFateRetiredAs = "RETIRED AS ";

// The most lines SCORES.DAT keeps, and the most bytes kept of each text of a
// record (a name from a file may be far longer than the 20 characters the
// game gives it; the table shows 20).
inline constexpr std::size_t kMaxRecords = 1000;
inline constexpr std::size_t kMaxRecordText = 40;
// The longest line of a record, CR LF included: six texts in quotes, eight
// numbers in their longest file form ("-3.402823E+38"), thirteen commas.
inline constexpr std::size_t kLongestNumberText = 13;
inline constexpr std::size_t kMaxLineLength = 6 * (kMaxRecordText + 2) + 8 * kLongestNumberText + 13 + 2;
// A full hall stays well within what the game reads.
static_assert(kMaxRecords * kMaxLineLength <= console::FileStore::kMaxFileSize / 2);

struct Record {
  std::string name;
  std::string className;
  float level = 0;
  float experience = 0;
  float gold = 0;
  std::string date;  // YYYY-MM-DD
  std::string fate;  // KILLED, RETIRED, or RETIRED AS and the rank
  std::string rank;  // the rank the character held
  // The character as it ended; `detailed` false for a record of before.
  bool detailed = false;
  std::string weapon{};
  float weaponAttack = 0;
  float strength = 0;
  float intelligence = 0;
  float agility = 0;
  float luck = 0;
  bool operator==(const Record&) const = default;
  // Retired in glory: the victors stand above the others of the same experience.
  bool victorious() const { return fate.starts_with(kFateRetiredAs); }
};

// The record of a line of the file (its line end taken off). Throws
// console::FatalError when the line is no record.
Record readRecord(std::string_view line);
// The line of the file for a record, its texts cut to kMaxRecordText bytes,
// CR LF included.
std::string recordLine(const Record& record);
// The record with its texts cut to kMaxRecordText bytes.
Record boundedRecord(Record record);

// Whether a ranks above b: more experience, then a victor before the
// others, then the higher level, then more gold.
bool ranksAbove(const Record& a, const Record& b);

}  // namespace game
