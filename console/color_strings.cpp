// How the pen changes from one colour to the next, in either of the two
// ways the terminal's entry allows.
#include "color_strings.h"

#include <string_view>

#include "terminfo_format.h"

namespace console {
namespace {

// The game's colour numbers are the standard text colours (1 blue, 4 red,
// ...), whose order differs from the ANSI order terminals use.
constexpr std::array<int, 8> kAnsiOfText = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kAnsiBlack = 0;

constexpr std::string_view kCsi = "\x1b[";
constexpr std::string_view kSgrBold = "\x1b[1m";
constexpr std::string_view kSgrUnderlineOff = "\x1b[24m";
constexpr std::string_view kSgrNormalIntensity = "22";

// The parameters of "ESC [ p ; ... m", or nothing where it is not one.
bool sgrParameters(std::string_view sequence, std::string& parameters) {
  if (sequence.size() < 4 || !sequence.starts_with(kCsi) || !sequence.ends_with('m')) return false;
  const std::string_view inside = sequence.substr(kCsi.size(), sequence.size() - kCsi.size() - 1);
  for (const char c : inside) {
    if ((c < '0' || c > '9') && c != ';') return false;
  }
  parameters = inside;
  return true;
}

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

  combined_ = showColors && boldOn_ == kSgrBold && withoutPadding(strings.underlineOff) == kSgrUnderlineOff;
  std::string unused;
  if (combined_ && !black_.empty()) combined_ = sgrParameters(black_, unused);
  for (int color = 0; color < kColors; ++color) {
    const auto c = static_cast<std::size_t>(color);
    const TerminalColor shown = terminalColorOf(color, strings.colors, showColors);
    numbers_[c] = shown.number;
    boldTaken_[c] = shown.bold && !boldOn_.empty();
    if (combined_ && !colors_[c].empty()) combined_ = sgrParameters(colors_[c], foregroundParameters_[c]);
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

void ColorStrings::change(std::string& out, Pen& current, int color) const {
  const Pen from = pen(index(current));
  const bool bold = boldOf(color);
  current = {color, bold};
  if (from.color == color) return;
  if (combined_) {
    const std::size_t start = out.size();
    const auto parameter = [&](std::string_view p) {
      out += out.size() == start ? kCsi : ";";
      out += p;
    };
    if (bold && !from.bold) parameter("1");
    if (!bold && from.bold) parameter(kSgrNormalIntensity);
    const std::string& foreground = foregroundParameters_[static_cast<std::size_t>(color)];
    const bool sameForeground = from.color != Pen::kNone && numbers_[static_cast<std::size_t>(from.color)] ==
                                                                  numbers_[static_cast<std::size_t>(color)];
    if (!foreground.empty() && !sameForeground) parameter(foreground);
    if (out.size() != start) out += 'm';
    return;
  }
  if (from.bold && !bold) {  // only the reset ends bold
    out += normal_;
    out += black_;
  }
  if (bold && !from.bold) out += boldOn_;
  out += colors_[static_cast<std::size_t>(color)];
}

void ColorStrings::endUpdate(std::string& out, Pen& pen) const {
  if (combined_ || !pen.bold) return;
  out += normal_;
  out += black_;  // blanks are written without a colour: the background must stay black
  pen = {};
}

}  // namespace console
