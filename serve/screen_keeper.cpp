// Keeping a game's screen with libvterm, and painting it again.
#include "screen_keeper.h"

#include <vterm.h>

#include <array>
#include <cstring>

namespace serve {
namespace {

// What ncurses sends for xterm-256color's rmcup begins so.
constexpr std::string_view kLeaveAlternate = "\x1b[?1049l";

// Encodes one code point as one to four UTF-8 bytes, the lead byte telling how many follow. 0xe9
// takes the second branch: 0xc0 | 3 gives 0xc3, then 0x80 | 0x29 gives 0xa9. A value of 0x110000
// or more is no character and appends nothing.
void appendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x110000) {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

// The characters of a cell; a blank for an empty one.
std::string cellText(const VTermScreenCell& cell) {
  // libvterm puts -1 in the cell that the right half of a wide character covers. The callers step
  // over that cell by the width, so the blank matters only if one is read by itself.
  if (cell.chars[0] == 0 || cell.chars[0] == static_cast<std::uint32_t>(-1)) return " ";
  std::string text;
  // A cell holds a base character and then its combining marks. The list ends with a zero unless
  // the marks fill the array, hence both conditions.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) appendUtf8(text, cell.chars[i]);
  return text;
}

// The SGR parameters of a colour: `base` 30 for the text, 40 for the background.
std::string colorParameters(const VTermColor& color, int base) {
  // A default colour needs no parameter, because Pen::sgr begins with a reset that already
  // restores it.
  if ((base == 30 && VTERM_COLOR_IS_DEFAULT_FG(&color)) || (base == 40 && VTERM_COLOR_IS_DEFAULT_BG(&color))) return "";
  if (VTERM_COLOR_IS_INDEXED(&color)) {
    const int index = color.indexed.idx;
    // The first eight palette colours, the bright eight and the rest have different forms. For
    // text, index 1 gives ";31", index 9 gives 30 + 60 + 9 - 8, so ";91", and index 196 gives
    // ";38;5;196".
    if (index < 8) return ";" + std::to_string(base + index);
    if (index < 16) return ";" + std::to_string(base + 60 + index - 8);
    return ";" + std::to_string(base + 8) + ";5;" + std::to_string(index);
  }
  return ";" + std::to_string(base + 8) + ";2;" + std::to_string(color.rgb.red) + ";" + std::to_string(color.rgb.green) +
         ";" + std::to_string(color.rgb.blue);
}

// A cell's look in a form that can be compared. The colours are kept as their finished SGR
// parameters, so two pens are equal exactly when they would send the same attributes and colours.
struct Pen {
  bool bold = false;
  int underline = 0;
  bool italic = false;
  bool blink = false;
  bool reverse = false;
  bool strike = false;
  std::string fg;
  std::string bg;
  bool operator==(const Pen&) const = default;

  // One SGR that sets this pen from nothing.
  std::string sgr() const {
    // The leading 0 clears whatever was set before, so no attribute ever has to be switched off by
    // itself. Bold red text gives "ESC[0;1;31m".
    std::string out = "\x1b[0";
    if (bold) out += ";1";
    if (underline == VTERM_UNDERLINE_SINGLE) out += ";4";
    if (underline == VTERM_UNDERLINE_DOUBLE) out += ";21";
    // A curly underline is painted as a plain one.
    if (underline == VTERM_UNDERLINE_CURLY) out += ";4";
    if (italic) out += ";3";
    if (blink) out += ";5";
    if (reverse) out += ";7";
    if (strike) out += ";9";
    return out + fg + bg + "m";
  }
};

// The values stand in the order of Pen's fields; a field moved there must move here too.
Pen penOf(const VTermScreenCell& cell) {
  return {cell.attrs.bold != 0,  static_cast<int>(cell.attrs.underline), cell.attrs.italic != 0,
          cell.attrs.blink != 0, cell.attrs.reverse != 0,                 cell.attrs.strike != 0,
          colorParameters(cell.fg, 30), colorParameters(cell.bg, 40)};
}

// The pen the game's next characters will be written with, which no cell need show. One value
// serves all the queries, so it is read only right after a query that succeeded.
Pen penOf(const VTermState* state) {
  VTermValue value{};
  Pen pen;
  const auto flag = [&](VTermAttr attr) { return vterm_state_get_penattr(state, attr, &value) && value.boolean; };
  pen.bold = flag(VTERM_ATTR_BOLD);
  pen.italic = flag(VTERM_ATTR_ITALIC);
  pen.blink = flag(VTERM_ATTR_BLINK);
  pen.reverse = flag(VTERM_ATTR_REVERSE);
  pen.strike = flag(VTERM_ATTR_STRIKE);
  if (vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &value)) pen.underline = value.number;
  if (vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value)) pen.fg = colorParameters(value.color, 30);
  if (vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value)) pen.bg = colorParameters(value.color, 40);
  return pen;
}

// libvterm counts rows and columns from 0 and the terminal from 1: (0, 0) becomes "ESC[1;1H".
std::string cursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

// libvterm takes rows before columns, the other way round from this class. The reset comes last,
// so that the properties it sets already reach termProp.
ScreenKeeper::ScreenKeeper(int columns, int rows) : columns_(columns), rows_(rows) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  // What the terminal would answer (to a query of its attributes, say) is
  // the player's browser's to answer: the host's copy answers nothing.
  vterm_output_set_callback(vt_, [](const char*, size_t, void*) {}, nullptr);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer to this table, so it must outlive every keeper. One static table
  // serves them all, and `this`, passed along with it, tells termProp which keeper is meant.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = [](VTermProp prop, VTermValue* value, void* self) {
      return ScreenKeeper::termProp(prop, value, self);
    };
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // Without this libvterm's screen keeps no separate alternate buffer.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

// The screen belongs to the terminal and is freed with it.
ScreenKeeper::~ScreenKeeper() { vterm_free(vt_); }

// Runs inside vterm_input_write, so both flags are up to date once feed returns. The arguments are
// untyped so that the header does without vterm.h.
int ScreenKeeper::termProp(int prop, void* value, void* self) {
  auto& keeper = *static_cast<ScreenKeeper*>(self);
  const auto& v = *static_cast<VTermValue*>(value);
  if (prop == VTERM_PROP_CURSORVISIBLE) keeper.cursorVisible_ = v.boolean;
  if (prop == VTERM_PROP_ALTSCREEN) keeper.alternate_ = v.boolean;
  return 1;
}

void ScreenKeeper::feed(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
}

// Feeds the output on while looking for kLeaveAlternate. The count in leaving_ outlives the call,
// so a sequence split between two writes is still found. With "ab" and the whole sequence in one
// write, the first nine bytes are fed, the screen is noted, and the final "l" is fed after the
// loop.
void ScreenKeeper::write(std::string_view bytes) {
  std::size_t fed = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char byte = bytes[i];
    if (byte == kLeaveAlternate[leaving_]) {
      ++leaving_;
    } else {
      // Escape occurs only at the start of the sequence, so after a mismatch the byte either
      // begins a new match or belongs to none.
      leaving_ = byte == kLeaveAlternate[0] ? 1 : 0;
    }
    if (leaving_ == kLeaveAlternate.size()) {
      // Until its last byte the sequence changes nothing: the screen it leaves is still there.
      feed(bytes.substr(fed, i - fed));
      fed = i;
      // The same sequence sent from the main screen leaves the earlier note as it was.
      if (alternate_) leftScreen_ = text();
      leaving_ = 0;
    }
  }
  feed(bytes.substr(fed));
}

void ScreenKeeper::resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vt_, rows, columns);
}

// Builds the bytes from libvterm's cells, row by row, and then restores what the game's next
// output depends on: pen, cursor place and cursor visibility.
std::string ScreenKeeper::paint() const {
  std::string out = "\x1b[0m";
  if (alternate_) out += "\x1b[?1049h";
  // The scrolling region is reset and the screen cleared while the pen is still plain, so no
  // colour fills the blank screen.
  out += "\x1b[r\x1b[H\x1b[2J";
  // Matches the reset sent above, so plain cells at the start need no SGR.
  Pen pen;
  for (int row = 0; row < rows_; ++row) {
    // Each row is placed explicitly, so nothing depends on how the terminal wraps after a full
    // last column.
    out += cursorTo(row, 0);
    for (int column = 0; column < columns_;) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, {row, column}, &cell);
      // An erased cell keeps only its background, as a terminal's erase
      // leaves it (a blank the game wrote keeps its whole pen).
      Pen cellPen = penOf(cell);
      if (cell.chars[0] == 0) {
        Pen erased;
        erased.bg = cellPen.bg;
        cellPen = erased;
      }
      if (!(cellPen == pen)) {
        out += cellPen.sgr();
        pen = cellPen;
      }
      out += cellText(cell);
      // A wide character fills two columns. The least step of 1 keeps the loop moving whatever
      // width the cell reports.
      column += cell.width > 1 ? cell.width : 1;
    }
  }
  VTermPos cursor{};
  const VTermState* state = vterm_obtain_state(vt_);
  vterm_state_get_cursorpos(state, &cursor);
  // The last painted cell may have left another pen, and painting moved the cursor, so both are
  // set from libvterm's state.
  out += penOf(state).sgr();
  out += cursorTo(cursor.row, cursor.col);
  out += cursorVisible_ ? "\x1b[?25h" : "\x1b[?25l";
  return out;
}

// Blank rows stay in the list as empty strings, so a line's index is its row on the screen.
std::vector<std::string> ScreenKeeper::text() const {
  std::vector<std::string> lines;
  for (int row = 0; row < rows_; ++row) {
    std::string line;
    for (int column = 0; column < columns_;) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, {row, column}, &cell);
      line += cellText(cell);
      column += cell.width > 1 ? cell.width : 1;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

// Empty while no program has yet left the alternate screen.
std::vector<std::string> ScreenKeeper::lastProgramScreen() const { return alternate_ ? text() : leftScreen_; }

}  // namespace serve
