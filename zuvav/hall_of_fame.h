// The hall of fame: one record for each character that died, was retired
// (replaced from the start menu) or retired in glory (from the town, at the
// last rank), kept in SCORES.DAT in the game's item format, one record a
// line: name, class, level, experience, gold, date, fate and the rank it
// held. Records written before ranks end at the fate; their rank is worked
// out from their level. The launcher's records reach the file through
// SCORES.NEW, where they wait while it cannot take them (pending_records.h).
//
// The file stays small enough for every reader of the game: each text of a
// record is cut to kMaxRecordText bytes, so no line is longer than
// kMaxLineLength, and the file keeps at most kMaxRecords lines. When a record
// would make more, lines that cannot be read go first (the oldest first),
// then the records that rank lowest. A damaged file is read as far as it can
// be: a line that cannot be read is counted and passed over, and kept as it
// stands while the hall has room for it (a line longer than any record is not
// kept); of a file too large to read whole, the lines of its first
// console::FileStore::kMaxFileSize bytes are read.
#pragma once

#include <ctime>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/files.h"
#include "game/character.h"
#include "game/hall_of_fame_record.h"

namespace zuvav {

// The record and its file's line are the game's shared model's (see
// game/hall_of_fame_record.h), which the host reads too.
using game::kFateKilled;
using game::kFateRetired;
using game::kFateRetiredAs;
using game::kLongestNumberText;
using game::kMaxLineLength;
using game::kMaxRecords;
using game::kMaxRecordText;
using game::kScoresFile;
using game::Record;
using game::recordLine;

struct HallOfFame {
  std::vector<Record> records;  // in the order of the file
  int damagedLines = 0;
  bool cut = false;     // the file was too large: only its front was read
  std::string problem;  // the file itself could not be read
};

// The record of a character as it ends, with the rank of its level, its
// weapon and attributes, dated by the clock's `when` (local time), its texts
// cut to kMaxRecordText bytes.
Record recordOf(const game::Character& character, std::string_view fate, std::time_t when);
// The fate of a character that retires in glory: "RETIRED AS KEEPER".
std::string gloriousFate(const game::Character& character);

HallOfFame readHallOfFame(std::string_view content);
// SCORES.DAT read as far as it can be; no file is an empty hall.
HallOfFame loadHallOfFame(const console::FileStore& files);
// SCORES.DAT as it stands (empty when there is none, its first
// console::FileStore::kMaxFileSize bytes' whole lines when it is larger), and
// as it would be with the records added behind its lines, kept within
// kMaxRecords lines (see above). Throws FatalError when it cannot be read.
struct ScoresUpdate {
  std::string before;
  std::string after;
};
ScoresUpdate scoresWith(const console::FileStore& files, const std::vector<Record>& records);
// Adds the record behind the lines the file holds, keeping within
// kMaxRecords lines (see above), and replaces the file whole. Throws
// FatalError when the file cannot be read or written; it is then unchanged.
void addRecord(const console::FileStore& files, const Record& record);

// Best first: more experience, then a victor before the others, then the
// higher level, then more gold; the older record first among equals.
std::vector<Record> bestFirst(std::vector<Record> records);

// The table of the hall, best first, a header and at most `rows` records
// (0: all of them). Uncut (`width` 0) it has every column; for a screen it
// has the columns a screen line holds (name, class, level, rank,
// experience, fate), each line cut to `width` characters.
std::vector<std::string> tableLines(const HallOfFame& hall, std::size_t rows, std::size_t width);
// What zuvav --scores prints.
std::string scoresReport(const HallOfFame& hall);

// The hall of fame's own screen, until a key other than ? is pressed.
void showHallOfFame(console::Console& console, const HallOfFame& hall);

}  // namespace zuvav
