// The painter's rules: which rows and cells to send, the plan of each row
// (a shortest path over its columns: write, repeat, erase or move on), how
// the cursor gets there and which colour strings go before the characters.
#include "painter.h"

#include <algorithm>

#include "terminfo_format.h"
#include "text.h"

namespace console {
namespace {

// The game's colour numbers are the standard text colours (1 blue, 4 red,
// ...), whose order differs from the ANSI order terminals use.
constexpr std::array<int, 8> kAnsiOfText = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kAnsiBlack = 0;
constexpr int kNever = 1 << 28;  // a cost no plan reaches

// The cursor address of xterm and the ANSI terminals. Most of a full frame's
// jumps go through it, and formatting it directly costs a tenth of the expander.
constexpr std::string_view kAnsiCursorAddress = "\x1b[%i%p1%d;%p2%dH";
constexpr std::string_view kCsi = "\x1b[";

int digits(int n) {
  if (n < 10) return 1;
  if (n < 100) return 2;
  int count = 3;
  for (n /= 1000; n > 0; n /= 10) ++count;
  return count;
}

void appendNumber(std::string& out, int n) {
  char text[12];
  int count = 0;
  do {
    text[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count > 0) out += text[--count];
}

// A character as the terminal is sent it: nothing below 32, which would be
// a control code.
char32_t sendable(char32_t ch) { return ch < 0x20 ? U'?' : ch; }

int utf8Length(char32_t ch) { return ch < 0x80 ? 1 : ch < 0x800 ? 2 : 3; }

bool expandWith(std::string_view capability, int parameter, int n, std::string& out) {
  return parameter == 1 ? expandTerminfo(capability, {n}, out) : expandTerminfo(capability, {0, n}, out);
}

// "%p1%c" and what follows: rep sends the character itself, then the
// sequence that repeats it; the character goes out as UTF-8 instead.
constexpr std::string_view kRepeatedCharacter = "%p1%c";

}  // namespace

TerminalColor terminalColorOf(int color, int terminalColors, bool showColors) {
  if (!showColors) return {};
  const bool bright = color >= 8;
  if (terminalColors <= 0) return {-1, bright};
  const int base = kAnsiOfText[static_cast<std::size_t>(color % 8)];
  if (terminalColors >= 16) return {bright ? base + 8 : base, false};
  return {base, bright};
}

bool looksSame(const Cell& a, const Cell& b, bool showColors) {
  return a.ch == b.ch && (a.ch == U' ' || !showColors || a.color == b.color);
}

// Two sample numbers tell the string's shape: what stands before and after
// the number, and what is added to it (%i adds one). A third checks that the
// number is plain decimal; anything else is expanded each time.
NumberedString::NumberedString(std::string_view capability, int parameter)
    : capability_(withoutPadding(capability)), parameter_(parameter) {
  if (capability_.empty()) return;
  std::string a;
  std::string b;
  if (!expandWith(capability_, parameter, 7777, a) || !expandWith(capability_, parameter, 8888, b)) return;
  present_ = true;
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  const std::string_view numberA = std::string_view(a).substr(head, a.size() - head - tail);
  const std::string_view numberB = std::string_view(b).substr(head, b.size() - head - tail);
  const auto decimal = [](std::string_view text, int& value) {
    if (text.empty() || text.size() > 6) return false;
    value = 0;
    for (const char c : text) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    return true;
  };
  int valueA = 0;
  int valueB = 0;
  if (!decimal(numberA, valueA) || !decimal(numberB, valueB) || valueA - 7777 != valueB - 8888) return;
  prefix_ = a.substr(0, head);
  suffix_ = a.substr(a.size() - tail);
  offset_ = valueA - 7777;
  if (2 + offset_ < 0) return;
  std::string check;
  std::string expected = prefix_;
  appendNumber(expected, 2 + offset_);
  expected += suffix_;
  if (!expandWith(capability_, parameter, 2, check) || check != expected) return;
  direct_ = true;
  ecma_ = prefix_ == kCsi && suffix_.size() == 1 && suffix_[0] >= 0x40 && suffix_[0] <= 0x7E;
}

void NumberedString::append(std::string& out, int n) const {
  if (!direct_) {
    expandWith(capability_, parameter_, n, out);
    return;
  }
  out += prefix_;
  if (!(ecma_ && shownNumber(n) == 1)) appendNumber(out, shownNumber(n));
  out += suffix_;
}

int NumberedString::cost(int n) const {
  if (!present_) return kNever;
  if (!direct_) {
    scratch_.clear();
    expandWith(capability_, parameter_, n, scratch_);
    return static_cast<int>(scratch_.size());
  }
  const int number = ecma_ && shownNumber(n) == 1 ? 0 : digits(shownNumber(n));
  return static_cast<int>(prefix_.size() + suffix_.size()) + number;
}

Painter::Painter(const TerminalStrings& strings, bool showColors)
    : cursorAddress_(withoutPadding(strings.cursorAddress)),
      home_(withoutPadding(strings.home)),
      columnAddress_(strings.columnAddress, 1),
      rowAddress_(strings.rowAddress, 1),
      forward_(strings.forward, 1),
      back_(strings.back, 1),
      up_(strings.up, 1),
      down_(strings.down, 1),
      eraseCharacters_(strings.eraseCharacters, 1),
      forward1_(withoutPadding(strings.forward1)),
      back1_(withoutPadding(strings.back1)),
      up1_(withoutPadding(strings.up1)),
      down1_(withoutPadding(strings.down1)),
      carriageReturn_(withoutPadding(strings.carriageReturn)),
      eraseLine_(withoutPadding(strings.eraseLine)),
      showColors_(showColors),
      shown_(showColors) {
  ansiCursorAddress_ = cursorAddress_ == kAnsiCursorAddress;
  if (std::string_view(strings.repeat).starts_with(kRepeatedCharacter)) {
    repeat_ = NumberedString(std::string_view(strings.repeat).substr(kRepeatedCharacter.size()), 2);
  }
  // A line feed that also returns is no move down.
  if (strings.lineFeedReturns && down1_ == "\n") down1_.clear();
  const bool colored = showColors && strings.colors > 0;
  bool colorsMade = colored && !strings.foreground.empty() && !strings.background.empty();
  for (int color = 0; color < kColors && colorsMade; ++color) {
    const TerminalColor shown = terminalColorOf(color, strings.colors, showColors);
    colorsMade = expandTerminfo(strings.foreground, {shown.number}, colors_[static_cast<std::size_t>(color)]);
  }
  if (colorsMade) colorsMade = expandTerminfo(strings.background, {kAnsiBlack}, black_);
  for (int color = 0; color < kColors; ++color) {
    bold_[static_cast<std::size_t>(color)] = terminalColorOf(color, strings.colors, showColors).bold;
  }
  boldOn_ = withoutPadding(strings.bold);
  normal_ = withoutPadding(strings.normal);
  clear_ = withoutPadding(strings.clear);
  autoMargins_ = strings.autoMargins;
  newlineGlitch_ = strings.newlineGlitch;
  // Erased cells take the background in force where the terminal has
  // background colour erase; elsewhere its default, which is no black blank.
  canErase_ = !colored || strings.backColorErase;
  std::string probe;
  const bool addressable = !cursorAddress_.empty() && expandTerminfo(cursorAddress_, {0, 0}, probe);
  works_ = addressable && !normal_.empty() && (!colored || (colorsMade && !black_.empty()));
  // What each change of colour costs, as paintColor sends it.
  for (int from = kUnknown; from < kColors; ++from) {
    const bool boldFrom = from != kUnknown && bold_[static_cast<std::size_t>(from)];
    for (int to = 0; to < kColors; ++to) {
      const bool boldTo = bold_[static_cast<std::size_t>(to)];
      std::size_t bytes = 0;
      if (from != to) {
        if (boldFrom && !boldTo) bytes += normal_.size() + black_.size();
        if (boldTo && !boldFrom && !boldOn_.empty()) bytes += boldOn_.size();
        bytes += colors_[static_cast<std::size_t>(to)].size();
      }
      colorCosts_[static_cast<std::size_t>(from + 1)][static_cast<std::size_t>(to)] = static_cast<int>(bytes);
    }
  }
  // The moves along a row, by the distance or the column: the plans weigh
  // them at nearly every cell.
  returnCost_ = carriageReturn_.empty() ? kNever : static_cast<int>(carriageReturn_.size());
  const int forward1 = forward1_.empty() ? kNever : static_cast<int>(forward1_.size());
  for (int n = 1; n <= Screen::kColumns + 1; ++n) {
    const auto i = static_cast<std::size_t>(n);
    forwardCosts_[i] = n == 1 ? std::min(forward1, forward_.cost(1)) : forward_.cost(n);
    backCosts_[i] = back_.cost(n);
    if (!back1_.empty()) backCosts_[i] = std::min(backCosts_[i], static_cast<int>(back1_.size()) * n);
    columnCosts_[i] = columnAddress_.present() ? columnAddress_.cost(n - 1) : kNever;
    repeatCosts_[i] = repeat_.cost(n);
    eraseCosts_[i] = eraseCharacters_.cost(n);
  }
  out_.reserve(16384);  // a full frame, so that no update takes memory
  scratch_.reserve(64);
}

void Painter::forget() { shown_.forget(); }

std::string_view Painter::handOver() {
  out_ = normal_;
  color_ = kUnknown;
  boldShown_ = false;
  shown_.forget();
  return out_;
}

std::string_view Painter::update(const Screen& screen, int rows, int columns) {
  // The value redraw before every key changes no cell when nothing happened.
  if (shown_.known() && screen.revision() == shownRevision_) return {};
  out_.clear();
  const bool whole = !shown_.known();
  clearedNow_ = false;
  if (whole) {
    // A clear in black; every cell then differs from a blank one. Without a
    // clear every cell is sent, blanks too.
    row_ = column_ = color_ = kUnknown;
    boldShown_ = false;
    out_ += black_;
    if (!clear_.empty()) {
      out_ += clear_;
      shown_.showBlank();
      clearedNow_ = true;
      row_ = column_ = 1;
    }
  }
  const int shownRows = std::min(screen.rows(), rows);
  for (int row = 1; row <= shownRows; ++row) {
    if (whole || screen.rowRevision(row) > shownRevision_) paintRow(screen, row, rows, columns);
  }
  shownRevision_ = screen.revision();
  if (boldShown_) {  // curses believes the attributes normal between updates
    out_ += normal_;
    out_ += black_;  // blanks are written without a colour: the background must stay black
    boldShown_ = false;
    color_ = kUnknown;
  }
  shown_.settle();
  return out_;
}

// One row: which cells differ, the plan that sends them in the fewest bytes,
// and the plan sent.
void Painter::paintRow(const Screen& screen, int row, int rows, int columns) {
  // Without the newline glitch a write into the last cell scrolls the screen.
  const bool lastCellScrolls = autoMargins_ && !newlineGlitch_ && row == rows && columns == Screen::kColumns;
  const int lastWritable = lastCellScrolls ? Screen::kColumns - 1 : Screen::kColumns;
  int first = 0;
  int last = 0;
  for (int column = 1; column <= Screen::kColumns; ++column) {
    // Just cleared, the terminal shows a blank in every cell.
    const bool changed = column <= lastWritable && (clearedNow_ ? screen.at(row, column).ch != U' '
                                                                : shown_.differs(row, column, screen.at(row, column)));
    changed_[static_cast<std::size_t>(column)] = changed;
    if (changed) {
      if (first == 0) first = column;
      last = column;
    }
  }
  if (first == 0) return;
  columns_ = columns;
  planRow(screen, row, first, last, lastWritable);
  sendPlan(screen, row);
  for (int column = first; column <= last; ++column) {
    if (changed_[static_cast<std::size_t>(column)]) shown_.show(row, column, screen.at(row, column));
  }
}

inline void Painter::relax(int column, int color, int cost, int from, int fromColor, Op op, int arg) {
  Step& step = plan_[static_cast<std::size_t>(column)][static_cast<std::size_t>(color + 1)];
  if (step.plan == planNumber_ && cost >= step.cost) return;
  step = {cost, static_cast<std::int16_t>(from), static_cast<std::int8_t>(fromColor), op, static_cast<std::int16_t>(arg),
          planNumber_};
  planEnd_ = std::max(planEnd_, column);
}

void Painter::finish(int cost, int from, int fromColor, Op op, int arg) {
  if (cost >= done_.cost) return;
  done_ = {cost, static_cast<std::int16_t>(from), static_cast<std::int8_t>(fromColor), op, static_cast<std::int16_t>(arg)};
}

// The cheapest way through the row's changed cells, column by column: at
// each column and colour in force, write the cell, repeat it over the run of
// alike cells, erase the blanks (to their last changed one), or, where the
// cell already shows right, move on to the next changed cell. A plan may
// start at the first changed cell, a little before it (writing over is
// cheaper than some moves), where the cursor stands, or behind the last
// column of the row above, from where the next character wraps in.
void Painter::planRow(const Screen& screen, int row, int first, int last, int lastWritable) {
  const bool wrapIn = column_ == kPendingWrap && row_ == row - 1 && autoMargins_;
  const bool onRow = row_ == row && column_ >= 1 && column_ <= first;
  int start = std::max(1, first - 2);
  if (wrapIn) start = 1;
  if (onRow) start = std::min(start, column_);

  // The runs, from the right: alike cells for a repeat, blanks and the last
  // changed blank for an erase, and the next changed cell.
  nextChanged_[static_cast<std::size_t>(Screen::kColumns + 1)] = 0;
  sameRun_[static_cast<std::size_t>(Screen::kColumns + 1)] = 0;
  lastChangedBlank_[static_cast<std::size_t>(Screen::kColumns + 1)] = 0;
  lastChangedAlike_[static_cast<std::size_t>(Screen::kColumns + 1)] = 0;
  blankToEnd_[static_cast<std::size_t>(Screen::kColumns + 1)] = true;
  for (int column = Screen::kColumns; column >= start; --column) {
    const auto c = static_cast<std::size_t>(column);
    const Cell& cell = screen.at(row, column);
    const bool blank = cell.ch == U' ';
    const char32_t ch = sendable(cell.ch);
    writeBytes_[c] = static_cast<std::int8_t>(utf8Length(ch));
    // Blanks are written in whatever colour is in force.
    writeColor_[c] = static_cast<std::int8_t>(ch == U' ' || !showColors_ ? kKeepColor : cell.color & 0x0F);
    repeatable_[c] = ch < 0x80;
    nextChanged_[c] = changed_[c] ? static_cast<std::uint8_t>(column) : nextChanged_[c + 1];
    const bool alike = column < lastWritable && looksSame(cell, screen.at(row, column + 1), showColors_);
    sameRun_[c] = column > lastWritable ? 0 : alike ? static_cast<std::uint8_t>(sameRun_[c + 1] + 1) : 1;
    const std::uint8_t behind = changed_[c + 1] ? static_cast<std::uint8_t>(column + 1) : 0;
    lastChangedAlike_[c] = !alike ? 0 : lastChangedAlike_[c + 1] != 0 ? lastChangedAlike_[c + 1] : behind;
    blankToEnd_[c] = blank && blankToEnd_[c + 1];
    const std::uint8_t further = column < Screen::kColumns && screen.at(row, column + 1).ch == U' ' ? lastChangedBlank_[c + 1] : 0;
    lastChangedBlank_[c] = !blank ? 0 : further != 0 ? further : changed_[c] ? static_cast<std::uint8_t>(column) : 0;
  }

  // The colours a plan can have in force: the one now and those of the
  // characters to write.
  liveCount_ = 0;
  const auto addLive = [this](int color) {
    for (int i = 0; i < liveCount_; ++i) {
      if (liveColors_[static_cast<std::size_t>(i)] == color) return;
    }
    liveColors_[static_cast<std::size_t>(liveCount_++)] = static_cast<std::int8_t>(color);
  };
  addLive(showColors_ ? color_ : kUnknown);
  for (int column = start; column <= last; ++column) {
    const Cell& cell = screen.at(row, column);
    if (cell.ch != U' ' && showColors_) addLive(cell.color & 0x0F);
  }
  ++planNumber_;  // every step of the plans before is forgotten
  planEnd_ = start;
  done_ = Step{kNever};

  const int color = showColors_ ? color_ : kUnknown;
  if (onRow) relax(column_, color, 0, column_, color, Op::Arrive, column_);
  for (const int at : {first, first - 1, first - 2, 1}) {
    if (at >= start) relax(at, color, moveCost(row, at), at, color, Op::Arrive, at);
  }
  if (wrapIn) writeFrom(1, color, 0, true, lastWritable);

  for (int column = start; column <= planEnd_; ++column) {
    for (int i = 0; i < liveCount_; ++i) {
      const int k = liveColors_[static_cast<std::size_t>(i)];
      const Step& here = plan_[static_cast<std::size_t>(column)][static_cast<std::size_t>(k + 1)];
      if (here.plan != planNumber_) continue;
      const int cost = here.cost;
      const int next = column <= Screen::kColumns ? nextChanged_[static_cast<std::size_t>(column)] : 0;
      if (next == 0) {
        finish(cost, column, k, Op::None, 0);
        continue;
      }
      // A cell that shows right is moved over or written over (on a tie the move).
      if (next > column) relax(next, k, cost + skipCost(row, column, next), column, k, Op::Skip, 0);
      writeFrom(column, k, cost, false, lastWritable);
      if (next == column) eraseFrom(row, column, k, cost);
    }
  }
}

// Writing the cell at `column`, alone or repeated over its run.
inline void Painter::writeFrom(int column, int color, int cost, bool wrapIn, int lastWritable) {
  if (column > lastWritable) return;
  const auto c = static_cast<std::size_t>(column);
  const int cellColor = writeColor_[c];
  const int to = cellColor == kKeepColor ? color : cellColor;
  const int written = cost + (cellColor == kKeepColor ? 0 : colorCost(color, to)) + writeBytes_[c];
  const Op write = wrapIn ? Op::WrapIn : Op::Write;
  relax(column + 1, to, written, column, color, write, 1);
  // rep takes its character as one byte: only ASCII is repeated (tmux, for
  // one, repeats nothing else, whatever the terminal is called there).
  const int run = sameRun_[c];
  if (run < 2 || !repeatable_[c] || !repeat_.present()) return;
  // To the run's end, or only to its last changed cell.
  const int end = column + run - 1;
  const int lastChanged = lastChangedAlike_[c];
  const Op repeat = wrapIn ? Op::WrapInRepeat : Op::Repeat;
  if (end > column) relax(end + 1, to, written + repeatCosts_[static_cast<std::size_t>(run)], column, color, repeat, run);
  if (lastChanged > column) {
    const int count = lastChanged - column + 1;
    relax(lastChanged + 1, to, written + repeatCosts_[static_cast<std::size_t>(count)], column, color, repeat, count);
  }
}

// Erasing the blanks from `column` to the last changed one of their run
// (the cursor stays), then on to the next changed cell; or the rest of the
// row at once when it is all blank.
inline void Painter::eraseFrom(int row, int column, int color, int cost) {
  if (!canErase_) return;
  const auto c = static_cast<std::size_t>(column);
  if (!eraseLine_.empty() && blankToEnd_[c]) finish(cost + static_cast<int>(eraseLine_.size()), column, color, Op::Erase, 0);
  const int through = lastChangedBlank_[c];
  if (!eraseCharacters_.present() || through <= column) return;
  const int count = through - column + 1;
  const int erase = cost + eraseCosts_[static_cast<std::size_t>(count)];
  const int next = through < Screen::kColumns ? nextChanged_[static_cast<std::size_t>(through + 1)] : 0;
  if (next == 0) {
    finish(erase, column, color, Op::Erase, count);
  } else {
    relax(next, color, erase + skipCost(row, column, next), column, color, Op::Erase, count);
  }
}

// The plan, from its end back to its start, then sent in order.
void Painter::sendPlan(const Screen& screen, int row) {
  int count = 0;
  int at = Screen::kColumns + 2;  // the end of the row
  Step step = done_;
  for (;;) {
    steps_[static_cast<std::size_t>(count)] = PlannedStep{step, at};
    ++count;
    if (step.op == Op::Arrive || step.op == Op::WrapIn || step.op == Op::WrapInRepeat) break;
    at = step.from;
    step = plan_[static_cast<std::size_t>(step.from)][static_cast<std::size_t>(step.fromColor + 1)];
  }
  while (count > 0) {
    const auto& [s, to] = steps_[static_cast<std::size_t>(--count)];
    const bool toColumn = to <= Screen::kColumns;
    switch (s.op) {
      case Op::Arrive:
        moveTo(row, s.arg);
        break;
      case Op::WrapIn:
      case Op::WrapInRepeat:
        row_ = row;
        column_ = 1;
        [[fallthrough]];
      case Op::Write:
      case Op::Repeat: {
        const Cell& cell = screen.at(row, s.from);
        const char32_t ch = sendable(cell.ch);
        if (ch != U' ' && showColors_) paintColor(cell.color & 0x0F);
        appendUtf8(out_, ch);
        const int cells = s.op == Op::Write || s.op == Op::WrapIn ? 1 : s.arg;
        if (cells > 1) repeat_.append(out_, cells);
        wroteCells(row, s.from + cells - 1);
        break;
      }
      case Op::Erase:
        if (s.arg == 0) {
          out_ += eraseLine_;
        } else {
          eraseCharacters_.append(out_, s.arg);
        }
        if (toColumn) moveTo(row, to);
        break;
      case Op::Skip:
        moveTo(row, to);
        break;
      case Op::None:
        break;
    }
  }
}

// Where the cursor stands after a write that ended at `column`.
void Painter::wroteCells(int row, int column) {
  row_ = row;
  if (column < Screen::kColumns || columns_ > Screen::kColumns) {
    column_ = column + 1;
  } else if (!autoMargins_) {
    column_ = Screen::kColumns;  // it stays on the last column
  } else if (newlineGlitch_) {
    column_ = kPendingWrap;  // the next character goes to the next row
  } else {
    row_ = row + 1;  // already on the next row (the last cell of the last row is never written)
    column_ = 1;
  }
}

// The colour of the next character. Where bold stands in for the bright
// half, only the reset of all attributes ends it.
void Painter::paintColor(int color) {
  if (color == color_) return;
  const bool bold = bold_[static_cast<std::size_t>(color)];
  if (boldShown_ && !bold) {
    out_ += normal_;
    boldShown_ = false;
    out_ += black_;
  }
  if (bold && !boldShown_ && !boldOn_.empty()) {
    out_ += boldOn_;
    boldShown_ = true;
  }
  out_ += colors_[static_cast<std::size_t>(color)];
  color_ = color;
}

// --- moves: each computes its cost, and sends the cheapest when given out ---

int Painter::cursorAddressCost(int row, int column) const {
  int cost = 0;
  if (ansiCursorAddress_) {
    cost = 3 + (row > 1 ? digits(row) : 0) + (column > 1 ? 1 + digits(column) : 0);
  } else {
    scratch_.clear();
    expandTerminfo(cursorAddress_, {row - 1, column - 1}, scratch_);
    cost = static_cast<int>(scratch_.size());
  }
  if (row == 1 && column == 1 && !home_.empty()) cost = std::min(cost, static_cast<int>(home_.size()));
  return cost;
}

// The ANSI address leaves out a row or column of 1, ECMA-48's default.
void Painter::cursorAddress(int row, int column) {
  if (row == 1 && column == 1 && !home_.empty() && cursorAddressCost(1, 1) == static_cast<int>(home_.size())) {
    out_ += home_;
  } else if (ansiCursorAddress_) {
    out_ += kCsi;
    if (row > 1) appendNumber(out_, row);
    if (column > 1) {
      out_ += ';';
      appendNumber(out_, column);
    }
    out_ += 'H';
  } else {
    expandTerminfo(cursorAddress_, {row - 1, column - 1}, out_);
  }
  row_ = row;
  column_ = column;
}

// Along the row from `from` (a column, or not known) to `to`. Relative
// moves need a known column; behind the last column only the absolute ones
// are safe.
int Painter::horizontalMove(int row, int from, int to, bool send) {
  const bool known = from >= 1 && from <= Screen::kColumns + 1;
  if (known && from == to) return 0;
  enum class Way { Address, Return, Column, Forward, Back, Backspaces, ReturnForward };
  Way best = Way::Address;
  int cost = cursorAddressCost(row, to);
  const auto consider = [&](Way way, int bytes) {
    if (bytes < cost) {
      cost = bytes;
      best = way;
    }
  };
  const auto at = [](const std::array<int, kPlanColumns>& table, int n) { return table[static_cast<std::size_t>(n)]; };
  if (to == 1) consider(Way::Return, returnCost_);
  consider(Way::Column, at(columnCosts_, to));
  if (known && to > from) consider(Way::Forward, at(forwardCosts_, to - from));
  if (known && to < from) consider(Way::Back, at(backCosts_, from - to));
  if (to > 1) consider(Way::ReturnForward, returnCost_ + at(forwardCosts_, to - 1));
  if (!send) return cost;
  if (best == Way::Back && !back1_.empty() && static_cast<int>(back1_.size()) * (from - to) == cost) best = Way::Backspaces;
  const int forward1 = forward1_.empty() ? kNever : static_cast<int>(forward1_.size());
  const auto forward = [&](int n) {
    if (n == 1 && forward1 <= forward_.cost(1)) {
      out_ += forward1_;
    } else {
      forward_.append(out_, n);
    }
  };
  switch (best) {
    case Way::Address: cursorAddress(row, to); break;
    case Way::Return: out_ += carriageReturn_; break;
    case Way::Column: columnAddress_.append(out_, to - 1); break;
    case Way::Forward: forward(to - from); break;
    case Way::Back: back_.append(out_, from - to); break;
    case Way::Backspaces:
      for (int i = from; i > to; --i) out_ += back1_;
      break;
    case Way::ReturnForward:
      out_ += carriageReturn_;
      forward(to - 1);
      break;
  }
  row_ = row;
  column_ = to;
  return cost;
}

// The move along the row from a known column to a later one, as
// horizontalMove weighs it: what does not depend on where the move starts
// is the same for every cell of a gap, and weighed once per plan.
int Painter::skipCost(int row, int from, int to) {
  const auto t = static_cast<std::size_t>(to);
  if (jumpPlan_[t] != planNumber_) {
    int cost = std::min(cursorAddressCost(row, to), columnCosts_[t]);
    if (to == 1) cost = std::min(cost, returnCost_);
    if (to > 1) cost = std::min(cost, returnCost_ + forwardCosts_[static_cast<std::size_t>(to - 1)]);
    jumpCosts_[t] = cost;
    jumpPlan_[t] = planNumber_;
  }
  return std::min(jumpCosts_[t], forwardCosts_[static_cast<std::size_t>(to - from)]);
}

// From row `from` to row `to`, the column kept.
int Painter::verticalMove(int from, int to, bool send) {
  if (from == to) return 0;
  enum class Way { Row, Down, LineFeeds, Up, Ups };
  Way best = Way::Row;
  int cost = rowAddress_.present() ? rowAddress_.cost(to - 1) : kNever;
  const auto consider = [&](Way way, int bytes) {
    if (bytes < cost) {
      cost = bytes;
      best = way;
    }
  };
  if (to > from) {
    consider(Way::Down, down_.cost(to - from));
    if (!down1_.empty()) consider(Way::LineFeeds, static_cast<int>(down1_.size()) * (to - from));
  } else {
    consider(Way::Up, up_.cost(from - to));
    if (!up1_.empty()) consider(Way::Ups, static_cast<int>(up1_.size()) * (from - to));
  }
  if (!send || cost >= kNever) return cost;
  switch (best) {
    case Way::Row: rowAddress_.append(out_, to - 1); break;
    case Way::Down: down_.append(out_, to - from); break;
    case Way::LineFeeds:
      for (int i = from; i < to; ++i) out_ += down1_;
      break;
    case Way::Up: up_.append(out_, from - to); break;
    case Way::Ups:
      for (int i = to; i < from; ++i) out_ += up1_;
      break;
  }
  row_ = to;
  return cost;
}

// To (row, column) from where the cursor stands: the address, or a move
// along the row, or one up or down and then one along.
int Painter::move(int row, int column, bool send) {
  if (row_ == kUnknown) {
    if (send) cursorAddress(row, column);
    return cursorAddressCost(row, column);
  }
  if (row_ == row) return horizontalMove(row, column_, column, send);
  const int address = cursorAddressCost(row, column);
  // Behind the last column a move down leaves the column unknown.
  const int keptColumn = column_ >= 1 ? column_ : kUnknown;
  const int vertical = verticalMove(row_, row, false);
  const int combined = vertical >= kNever ? kNever : vertical + horizontalMove(row, keptColumn, column, false);
  if (!send) return std::min(address, combined);
  if (combined < address) {
    verticalMove(row_, row, true);
    column_ = keptColumn;
    horizontalMove(row, keptColumn, column, true);
    return combined;
  }
  cursorAddress(row, column);
  return address;
}

int Painter::moveCost(int row, int column) { return move(row, column, false); }

void Painter::moveTo(int row, int column) {
  if (row_ == row && column_ == column) return;
  move(row, column, true);
}

}  // namespace console
