// The hall of fame's file, its table and its screen.
#include "hall_of_fame.h"

#include <algorithm>
#include <array>

#include "combat/item_format.h"
#include "console/number_text.h"
#include "console/vocabulary.h"
#include "how_to_play.h"
#include "screens.h"

namespace zuvav {
namespace {

// The columns of the table: a header, a width, and whether numbers stand to the right.
struct Column {
  std::string_view header;
  std::size_t width;
  bool right;
};
constexpr std::array<Column, 8> kColumns = {{
    {"#", 3, true},
    {"NAME", 20, false},
    {"CLASS", 11, false},
    {"LEVEL", 5, true},
    {"EXP.", 7, true},
    {"GOLD", 7, true},
    {"DATE", 10, false},
    {"FATE", 7, false},
}};

std::string fitted(std::string text, const Column& column) {
  text = screens::printable(text).substr(0, column.width);
  const std::string pad(column.width - text.size(), ' ');
  return column.right ? pad + text : text + pad;
}

std::string tableRow(const std::array<std::string, 8>& cells, std::size_t width) {
  std::string row;
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    if (i > 0) row += ' ';
    row += fitted(cells[i], kColumns[i]);
  }
  while (!row.empty() && row.back() == ' ') row.pop_back();
  if (width > 0 && row.size() > width) row.resize(width);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

Record readRecord(std::string_view line) {
  combat::ItemReader in(line, std::string(kScoresFile));
  Record r;
  r.name = in.text();
  r.className = in.text();
  r.level = in.number();
  r.experience = in.number();
  r.gold = in.number();
  r.date = in.text();
  r.fate = in.text();
  return r;
}

constexpr int kFirstTableRow = 5;
constexpr int kScreenRows = 14;

}  // namespace

Record recordOf(const combat::Character& c, std::string_view fate, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  return {c.name, c.className, c.level, c.experience, c.gold, date, std::string(fate)};
}

std::string recordLine(const Record& r) {
  combat::ItemWriter out;
  out.text(r.name).text(r.className).number(r.level).number(r.experience).number(r.gold).text(r.date).text(r.fate);
  return out.endLine().content();
}

HallOfFame readHallOfFame(std::string_view content) {
  HallOfFame hall;
  while (!content.empty()) {
    const std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content = end == std::string_view::npos ? std::string_view{} : content.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    try {
      hall.records.push_back(readRecord(line));
    } catch (const console::FatalError&) {
      ++hall.damagedLines;
    }
  }
  return hall;
}

HallOfFame loadHallOfFame(const console::FileStore& files) {
  if (!files.exists(kScoresFile)) return {};
  try {
    return readHallOfFame(files.read(kScoresFile));
  } catch (const console::FatalError& error) {
    HallOfFame hall;
    hall.problem = error.what();
    return hall;
  }
}

void addRecord(const console::FileStore& files, const Record& record) {
  std::string content = files.exists(kScoresFile) ? files.read(kScoresFile) : std::string();
  if (!content.empty() && content.back() != '\n') content += "\r\n";
  files.replace(kScoresFile, content + recordLine(record));
}

std::vector<Record> bestFirst(std::vector<Record> records) {
  std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    if (a.experience != b.experience) return a.experience > b.experience;
    if (a.level != b.level) return a.level > b.level;
    return a.gold > b.gold;
  });
  return records;
}

std::vector<std::string> tableLines(const HallOfFame& hall, std::size_t rows, std::size_t width) {
  std::array<std::string, 8> header;
  for (std::size_t i = 0; i < kColumns.size(); ++i) header[i] = kColumns[i].header;
  std::vector<std::string> lines = {tableRow(header, width)};
  const std::vector<Record> sorted = bestFirst(hall.records);
  for (std::size_t i = 0; i < sorted.size() && (rows == 0 || i < rows); ++i) {
    const Record& r = sorted[i];
    lines.push_back(tableRow({std::to_string(i + 1), r.name, r.className, console::fileForm(r.level),
                              console::fileForm(r.experience), console::fileForm(r.gold), r.date, r.fate},
                             width));
  }
  return lines;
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
           " could not be read and are left as they are.\n";
  }
  return out;
}

void showHallOfFame(console::Console& console, const HallOfFame& hall) {
  for (;;) {
    screens::drawPage(console, "HALL OF FAME");
    int row = kFirstTableRow;
    if (!hall.problem.empty()) {
      screens::writeAt(console, row++, screens::kTextColumn, console::color::kLightRed, "THE HALL OF FAME CANNOT BE READ:");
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
      screens::writeAt(console, 20, screens::kTextColumn, console::color::kLightRed,
                       std::to_string(hall.damagedLines) + " DAMAGED LINE(S) OF " + std::string(kScoresFile) +
                           " COULD NOT BE READ.");
    }
    if (!showsHelpOn(console, screens::pressAnyKey(console, 22))) return;
  }
}

}  // namespace zuvav
