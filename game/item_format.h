// The item format of the hand-off files: lines ended by CR LF, items
// separated by commas, texts in double quotes, numbers in their file form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace game {

// The longest text item read. The game writes back every text it reads, so
// a file of its own holds nothing longer, and the largest file it writes
// (CHARACTR.BAK, seventeen texts) stays well within what it reads back
// (console::FileStore::kMaxFileSize).
inline constexpr std::size_t kMaxTextLength = 32 * 1024;

// Takes items one after another, each ended by a comma or a line end, so the
// division into lines does not matter. Every failure is a FatalError naming
// the file and the item.
class ItemReader {
 public:
  ItemReader(std::string_view content, std::string fileName) : rest_(content), file_(std::move(fileName)) {}

  // A text in double quotes is what stands between them and may hold commas;
  // a text without quotes runs from its first non-blank character to the next
  // comma or line end, trailing blanks dropped. A text longer than
  // kMaxTextLength is fatal ("Text too long").
  std::string text();
  // Decimal text: an optional sign, digits with an optional point, an
  // optional exponent (E or D). Anything else, or a value beyond the range of
  // the game's numbers, is fatal; it never reads as 0.
  float number();

  int itemsRead() const { return items_; }
  // Whether no item follows: only blanks and line ends are left. A reader
  // of a line whose last items came later than the first files can tell an
  // older line by it.
  bool atEnd() const;

 private:
  void startItem();
  void endItem(bool passOverRest);
  std::string itemLabel() const;

  std::string_view rest_;
  std::string file_;
  int items_ = 0;
};

// Builds a file of items, line by line.
class ItemWriter {
 public:
  // A double quote inside the text would end it early on reading, and a line
  // end would split it; they are written as an apostrophe and a blank.
  ItemWriter& text(std::string_view text);
  ItemWriter& number(float x);
  ItemWriter& endLine();
  const std::string& content() const { return content_; }

 private:
  void separate();

  std::string content_;
  bool lineStarted_ = false;
};

}  // namespace game
