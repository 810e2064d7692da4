// How the pen changes from one colour to the next.
#include "color_strings.h"

#include "terminfo_format.h"

namespace console {
namespace {

// The game's colour numbers are the standard text colours (1 blue, 4 red,
// ...), whose order differs from the ANSI order terminals use.
constexpr std::array<int, 8> kAnsiOfText = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kAnsiBlack = 0;

}  // namespace

TerminalColor terminalColorOf(int color, int terminalColors, bool showColors) {
  if (!showColors) return {};
  const bool bright = color >= 8;
  if (terminalColors <= 0) return {-1, bright};
  const int base = kAnsiOfText[static_cast<std::size_t>(color % 8)];
  if (terminalColors >= 16) return {bright ? base + 8 : base, false};
  return {base, bright};
}

ColorStrings::ColorStrings(const TerminalStrings& strings, bool showColors)
    : boldOn_(withoutPadding(strings.bold)), normal_(withoutPadding(strings.normal)) {
  const bool colored = showColors && strings.colors > 0;
  bool colorsMade = colored && !strings.foreground.empty() && !strings.background.empty();
  for (int color = 0; color < kColors && colorsMade; ++color) {
    const TerminalColor shown = terminalColorOf(color, strings.colors, showColors);
    colorsMade = expandTerminfo(strings.foreground, {shown.number}, colors_[static_cast<std::size_t>(color)]);
  }
  if (colorsMade) colorsMade = expandTerminfo(strings.background, {kAnsiBlack}, black_);
  usable_ = !normal_.empty() && (!colored || (colorsMade && !black_.empty()));

  for (int color = 0; color < kColors; ++color) {
    const auto c = static_cast<std::size_t>(color);
    const TerminalColor shown = terminalColorOf(color, strings.colors, showColors);
    boldTaken_[c] = shown.bold && !boldOn_.empty();
  }
  // Each change of colour weighed by making it.
  std::string bytes;
  for (int from = 0; from < kPens; ++from) {
    for (int to = 0; to < kColors; ++to) {
      Pen start = pen(from);
      bytes.clear();
      append(bytes, start, to);
      costs_[static_cast<std::size_t>(from)][static_cast<std::size_t>(to)] = static_cast<int>(bytes.size());
    }
  }
}

// A pen that names a colour without the bold the colour takes is no pen
// this painter left: its colour counts as not known.
int ColorStrings::index(const Pen& pen) const {
  if (pen.color >= 0 && pen.color < kColors && pen.bold == boldOf(pen.color)) return pen.color;
  return kColors + (pen.bold ? 1 : 0);
}

Pen ColorStrings::pen(int index) const {
  if (index < kColors) return {index, boldOf(index)};
  return {Pen::kNone, index == kColors + 1};
}

void ColorStrings::append(std::string& out, Pen& current, int color) const {
  const Pen from = pen(index(current));
  const bool bold = boldOf(color);
  current = {color, bold};
  if (from.color == color) return;
  if (from.bold && !bold) {  // only the reset ends bold
    out += normal_;
    out += black_;
  }
  if (bold && !from.bold) out += boldOn_;
  out += colors_[static_cast<std::size_t>(color)];
}

void ColorStrings::endUpdate(std::string& out, Pen& pen) const {
  if (!pen.bold) return;
  out += normal_;
  out += black_;  // blanks are written without a colour: the background must stay black
  pen = {};
}

}  // namespace console
