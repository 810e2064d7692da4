// The hall of fame's file, its table and its screen.
#include "hall_of_fame.h"

#include <algorithm>
#include <array>
#include <optional>

#include "console/number_text.h"
#include "console/text.h"
#include "console/vocabulary.h"
#include "game/item_format.h"
#include "game/ranks.h"
#include "how_to_play.h"
#include "screens.h"

namespace zuvav {
namespace {

// The columns of a table: a header, a width, whether numbers stand to the
// right, and the cell of a record at its place (1 for the best).
struct Column {
  // Reads SCORES.DAT into entries, works out its new content when records are added, and lays the
  // hall out as a table for the report and for the screen. Loading and adding share readFront and
  // entriesOf, so both see the same lines of a damaged or oversized file. An entry keeps its line
  // beside the record parsed from it, which lets a line go back to the file as it stood. Adding
  // goes through kept, which makes room, and lineOf, which writes; showing goes through bestFirst
  // and table. Entries are views into the text they were read from, so that text must live as long
  // as they do.
  std::string_view header;
  std::size_t width;
  bool right;
  std::string (*cell)(const Record& record, std::size_t place);
};

// The cell functions share one signature, with the parameter they do not need left unnamed, so
// that a column can hold any of them as a plain function pointer.
std::string placeCell(const Record&, std::size_t place) { return std::to_string(place); }
std::string nameCell(const Record& r, std::size_t) { return r.name; }
std::string classCell(const Record& r, std::size_t) { return r.className; }
std::string levelCell(const Record& r, std::size_t) { return console::fileForm(r.level); }
std::string rankCell(const Record& r, std::size_t) { return r.rank; }
std::string experienceCell(const Record& r, std::size_t) { return console::fileForm(r.experience); }
std::string goldCell(const Record& r, std::size_t) { return console::fileForm(r.gold); }
std::string dateCell(const Record& r, std::size_t) { return r.date; }
std::string fateCell(const Record& r, std::size_t) { return r.fate; }

// Every column, for zuvav --scores.
constexpr std::array<Column, 9> kReportColumns = {{
    {"#", 3, true, placeCell},
    {"NAME", 20, false, nameCell},
    {"CLASS", 11, false, classCell},
    {"LEVEL", 5, true, levelCell},
    {"RANK", game::kLongestRankName, false, rankCell},
    {"EXP.", 7, true, experienceCell},
    {"GOLD", 7, true, goldCell},
    {"DATE", 10, false, dateCell},
    {"FATE", kMaxRecordText, false, fateCell},
}};
// What a line of the screen holds (69 columns): the order tells the place.
constexpr std::array<Column, 6> kScreenColumns = {{
    {"NAME", 20, false, nameCell},
    {"CLASS", 11, false, classCell},
    {"LV", 2, true, levelCell},
    {"RANK", game::kLongestRankName, false, rankCell},
    {"EXP.", 6, true, experienceCell},
    {"FATE", 17, false, fateCell},
}};

std::string fitted(std::string text, const Column& column) {
  // The text is cut before the padding is worked out, so the subtraction below cannot go under
  // zero. In the seven wide GOLD column the header gets three spaces in front of it, since numbers
  // stand to the right there.
  text = screens::printable(text).substr(0, column.width);
  const std::string pad(column.width - text.size(), ' ');
  return column.right ? pad + text : text + pad;
}

std::string trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

template <std::size_t N>
std::string tableRow(const std::array<Column, N>& columns, const std::array<std::string, N>& cells, std::size_t width) {
  std::string row;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) row += ' ';
    row += fitted(cells[i], columns[i]);
  }
  row = trimmed(std::move(row));
  // A width of 0 means no limit. The cut can fall just behind a gap between columns, so the row is
  // trimmed once more after it.
  if (width > 0 && row.size() > width) row.resize(width);
  return trimmed(std::move(row));
}

template <std::size_t N>
std::vector<std::string> table(const std::array<Column, N>& columns, const std::vector<Record>& sorted,
                               std::size_t rows, std::size_t width) {
  std::array<std::string, N> cells;
  // The headers go through tableRow like any record, which keeps them aligned with the cells
  // below.
  for (std::size_t i = 0; i < N; ++i) cells[i] = columns[i].header;
  std::vector<std::string> lines = {tableRow(columns, cells, width)};
  // Places count from 1, so the record is at place - 1. The header is not counted in `rows`: a
  // limit of 14 gives up to 15 lines.
  for (std::size_t place = 1; place <= sorted.size() && (rows == 0 || place <= rows); ++place) {
    for (std::size_t i = 0; i < N; ++i) cells[i] = columns[i].cell(sorted[place - 1], place);
    lines.push_back(tableRow(columns, cells, width));
  }
  return lines;
}

using game::boundedRecord;
using game::ranksAbove;
using game::readRecord;

// One line of the file, its line end taken off, and its record when it can be read.
struct Entry {
  // A view into the content given to entriesOf, not a copy: the string behind it must outlive the
  // entry.
  std::string_view line;
  std::optional<Record> record;
};

bool isBlank(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

// Whether the entry's line, with its CR LF, is no longer than a record's longest.
bool fitsALine(const Entry& entry) { return entry.line.size() + 2 <= kMaxLineLength; }

// The lines of the file that are not blank.
std::vector<Entry> entriesOf(std::string_view content) {
  std::vector<Entry> entries;
  while (!content.empty()) {
    const std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    // A last line without a line end is taken too: the search then finds npos, substr gives the
    // rest, and the empty content ends the loop.
    content = end == std::string_view::npos ? std::string_view{} : content.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (isBlank(line)) continue;
    Entry entry{line, std::nullopt};
    try {
      // A line that cannot be parsed leaves `record` empty. That is the mark of a damaged line for
      // hallOf, which counts it, and for kept, which gives it up first.
      entry.record = readRecord(line);
    } catch (const console::FatalError&) {
    }
    entries.push_back(entry);
  }
  return entries;
}

HallOfFame hallOf(const std::vector<Entry>& entries) {
  HallOfFame hall;
  for (const Entry& entry : entries) {
    if (entry.record) {
      hall.records.push_back(*entry.record);
    } else {
      ++hall.damagedLines;
    }
  }
  return hall;
}

// What is read of SCORES.DAT: the whole file, or the whole lines of its
// front when it is larger than the game reads.
struct Front {
  std::string content;
  bool cut = false;
};

Front readFront(const console::FileStore& files) {
  // One byte more than the limit is asked for, which tells a file of exactly the limit from a
  // larger one.
  Front front{files.readFront(kScoresFile, console::FileStore::kMaxFileSize + 1)};
  if (front.content.size() > console::FileStore::kMaxFileSize) {
    front.cut = true;
    front.content.resize(console::FileStore::kMaxFileSize);
    // The line the cut went through is no line of the file.
    const std::size_t lastEnd = front.content.rfind('\n');
    // Everything behind the last line end goes. Where the front holds no line end at all, the
    // content becomes empty while `cut` stays true.
    front.content.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
  }
  return front;
}

// The entries the file keeps: none longer than a record's longest line, at
// most kMaxRecords, the damaged ones given up first, then the lowest ranked.
std::vector<Entry> kept(std::vector<Entry> entries) {
  // Only unreadable lines are dropped for their length. A readable record on too long a line
  // stays, because lineOf can write it again shorter.
  std::erase_if(entries, [](const Entry& e) { return !e.record && !fitsALine(e); });
  // The comparison comes first because the sizes are unsigned. With three entries too many, two of
  // them damaged, both damaged ones go and then the lowest ranked record.
  std::size_t excess = entries.size() > kMaxRecords ? entries.size() - kMaxRecords : 0;
  std::vector<bool> dropped(entries.size(), false);
  // Walks from the front of the file, where the oldest lines stand, and stops as soon as enough
  // are dropped.
  for (std::size_t i = 0; i < entries.size() && excess > 0; ++i) {
    if (!entries[i].record) {
      dropped[i] = true;
      --excess;
    }
  }
  std::vector<std::size_t> ranked;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].record) ranked.push_back(i);
  }
  // Indices are sorted rather than entries, so the file keeps its order. The sort is stable and
  // the drop below walks it backwards, so among equal records the one latest in the file goes
  // first.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [&](std::size_t a, std::size_t b) { return ranksAbove(*entries[a].record, *entries[b].record); });
  for (auto it = ranked.rbegin(); it != ranked.rend() && excess > 0; ++it, --excess) dropped[*it] = true;
  std::vector<Entry> out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!dropped[i]) out.push_back(entries[i]);
  }
  return out;
}

// The file's line for an entry: as it stands when it is short enough, else
// the record written again with its texts cut.
std::string lineOf(const Entry& entry) {
  // An entry that does not fit must have a record, or the dereference below is undefined; kept has
  // already taken out the long lines without one. Entries must therefore pass through kept before
  // they come here.
  if (fitsALine(entry)) return std::string(entry.line) + "\r\n";
  return recordLine(*entry.record);
}

std::string cutNotice() {
  return std::string(kScoresFile) + " is too large: only its first " +
         std::to_string(console::FileStore::kMaxFileSize) + " bytes are read";
}

constexpr int kFirstTableRow = 5;
// The header stands on row 5 and fourteen records fill rows 6 to 19, which leaves 20 and 21 for
// the notices and 22 for the key prompt. A larger number would run into them.
constexpr int kScreenRows = 14;

}  // namespace

Record recordOf(const game::Character& c, std::string_view fate, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  // The values are given by position, so their order must follow the fields of Record.
  return boundedRecord({c.name, c.className, c.level, c.experience, c.gold, date, std::string(fate),
                        std::string(game::rankOf(c.level).name), true, c.weaponName, c.weaponAttack, c.strength,
                        c.intelligence, c.agility, c.luck});
}

std::string gloriousFate(const game::Character& c) {
  return std::string(kFateRetiredAs) + std::string(game::rankOf(c.level).name);
}

HallOfFame readHallOfFame(std::string_view content) { return hallOf(entriesOf(content)); }

HallOfFame loadHallOfFame(const console::FileStore& files) {
  if (!files.exists(kScoresFile)) return {};
  try {
    // The entries view `front.content` while they are parsed, but the hall holds copies of the
    // records, so it can outlive `front`.
    const Front front = readFront(files);
    HallOfFame hall = readHallOfFame(front.content);
    hall.cut = front.cut;
    return hall;
  } catch (const console::FatalError& error) {
    // A file that cannot be read still gives a hall, with no records and the reason in `problem`,
    // so the caller can show it instead of failing.
    HallOfFame hall;
    hall.problem = error.what();
    return hall;
  }
}

ScoresUpdate scoresWith(const console::FileStore& files, const std::vector<Record>& records) {
  // Nothing is caught here, unlike in loadHallOfFame: if a failed read passed for an empty file,
  // addRecord would replace the whole hall with the new record alone.
  const Front front = files.exists(kScoresFile) ? readFront(files) : Front{};
  std::vector<std::string> added;
  // All the new lines are made before the first view into them is taken below. Growing the vector
  // afterwards could move the strings and leave the views dangling.
  for (const Record& record : records) added.push_back(recordLine(record));
  std::vector<Entry> entries = entriesOf(front.content);
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Two bytes less, because an entry's line stands without its CR LF and lineOf puts it back.
    // The record is bounded so that it is ranked with the values its line holds.
    entries.push_back({std::string_view(added[i]).substr(0, added[i].size() - 2), boundedRecord(records[i])});
  }
  // `before` is a copy: the entries still point into `front.content`, which must stay as it is
  // until the loop below is done.
  ScoresUpdate update{front.content, {}};
  // A new record has no privilege. In a full hall without damaged lines, one that ranks below all
  // the others, or level with the lowest, is itself the one left out.
  for (const Entry& entry : kept(std::move(entries))) update.after += lineOf(entry);
  return update;
}

void addRecord(const console::FileStore& files, const Record& record) {
  files.replace(kScoresFile, scoresWith(files, {record}).after);
}

std::vector<Record> bestFirst(std::vector<Record> records) {
  std::stable_sort(records.begin(), records.end(), ranksAbove);
  return records;
}

std::vector<std::string> tableLines(const HallOfFame& hall, std::size_t rows, std::size_t width) {
  const std::vector<Record> sorted = bestFirst(hall.records);
  if (width == 0) return table(kReportColumns, sorted, rows, 0);
  return table(kScreenColumns, sorted, rows, width);
}

std::string scoresReport(const HallOfFame& hall) {
  std::string out;
  if (!hall.problem.empty()) out += "The hall of fame cannot be read: " + hall.problem + "\n";
  if (hall.records.empty()) {
    out += "No character has entered the hall of fame yet.\n";
  } else {
    for (const std::string& line : tableLines(hall, 0, 0)) out += line + "\n";
  }
  if (hall.damagedLines > 0) {
    out += std::to_string(hall.damagedLines) + " damaged line(s) of " + std::string(kScoresFile) +
           " could not be read.\n";
  }
  if (hall.cut) out += cutNotice() + ".\n";
  return out;
}

void showHallOfFame(console::Console& console, const HallOfFame& hall) {
  for (;;) {
    screens::drawPage(console, "HALL OF FAME");
    int row = kFirstTableRow;
    if (!hall.problem.empty()) {
      screens::writeAt(console, row++, screens::kTextColumn, console::color::kLightRed, "THE HALL OF FAME CANNOT BE READ:");
      // The reason can be of any length, so it is cut to one line of the page.
      screens::writeAt(console, row++, screens::kTextColumn, console::color::kLightRed,
                       screens::printable(hall.problem).substr(0, screens::kTextWidth));
    } else if (hall.records.empty()) {
      screens::writeAt(console, row, screens::kTextColumn, console::color::kBrightWhite,
                       "NO CHARACTER HAS ENTERED THE HALL OF FAME YET.");
    } else {
      const std::vector<std::string> lines = tableLines(hall, kScreenRows, screens::kTextWidth);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        screens::writeAt(console, row++, screens::kTextColumn, i == 0 ? console::color::kLightCyan
                                                                       : console::color::kBrightWhite,
                         lines[i]);
      }
    }
    if (hall.damagedLines > 0) {
      // The notices have fixed rows, so they stay in place however short the table above them is.
      screens::writeAt(console, 20, screens::kTextColumn, console::color::kLightRed,
                       std::to_string(hall.damagedLines) + " DAMAGED LINE(S) OF " + std::string(kScoresFile) +
                           " COULD NOT BE READ.");
    }
    if (hall.cut) {
      screens::writeAt(console, 21, screens::kTextColumn, console::color::kLightRed, console::upperCase(cutNotice()) + ".");
    }
    // The help draws over the whole screen, so after it the loop draws the page again; another key
    // leaves.
    if (!showsHelpOn(console, screens::pressAnyKey(console, 22))) return;
  }
}

}  // namespace zuvav
