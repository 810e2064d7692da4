// The colour in force on the terminal and the strings that change it: a
// foreground for each of the game's colours, the black background, bold
// for the bright half where the terminal has only eight colours or none,
// and the reset of every attribute.
//
// Where the terminal's colours and bold are ECMA-48's SGR sequences and its
// entry ends underline by SGR 24 (one of the renditions the VT220 ends one
// by one, with 22 for bold), a change goes out as one SGR: "ESC [ 1 ; 3 1 m"
// for bold red, "ESC [ 2 2 m" to end bold and keep the colour. Elsewhere
// bold is its own string, ended only by the reset of every attribute.
#pragma once

#include <array>
#include <string>

#include "terminal_strings.h"

namespace console {

// How one of the game's 16 colours shows on a terminal: a terminal colour
// (ANSI numbering; -1 sends none) and bold, which stands in for the bright
// half where the terminal has only eight colours or none. With showColors
// false (NO_COLOR) every cell is in the terminal's default rendition.
struct TerminalColor {
  int number = -1;
  bool bold = false;
  bool operator==(const TerminalColor&) const = default;
};
TerminalColor terminalColorOf(int color, int terminalColors, bool showColors);

// The colour in force.
struct Pen {
  static constexpr int kNone = -1;  // no colour known
  int color = kNone;                // one of the game's colours, as last set
  bool bold = false;
  bool operator==(const Pen&) const = default;
};

class ColorStrings {
 public:
  static constexpr int kColors = 16;
  // The pens a plan tells apart: each colour with the bold it takes, then no
  // colour known with bold off, and with bold on.
  static constexpr int kPens = kColors + 2;

  // With showColors false (NO_COLOR) there is no colour and no bold.
  ColorStrings(const TerminalStrings& strings, bool showColors);

  // Whether the terminal resets its attributes and, where colours are
  // shown, sets each colour and the black background.
  bool usable() const { return usable_; }

  int index(const Pen& pen) const;
  // The bytes from the pen of index `from` to colour `to`.
  int cost(int from, int to) const {
    return costs_[static_cast<std::size_t>(from)][static_cast<std::size_t>(to)];
  }
  // Appends them: the pen is then the colour's.
  void append(std::string& out, Pen& pen, int color) const {
    if (pen.color != color || pen.bold != boldOf(color)) change(out, pen, color);
  }
  // The end of an update: where only the reset of every attribute ends
  // bold, bold left on is ended now. The next change of colour would pay
  // the reset anyway, and the terminal is left in normal attributes between
  // updates. Where SGR 22 ends bold, ending it here would cost every update
  // that leaves it on five bytes more.
  void endUpdate(std::string& out, Pen& pen) const;

  const std::string& background() const { return black_; }  // the black background
  const std::string& normal() const { return normal_; }     // every attribute off

 private:
  void change(std::string& out, Pen& pen, int color) const;
  Pen pen(int index) const;
  bool boldOf(int color) const { return boldTaken_[static_cast<std::size_t>(color)]; }

  std::array<std::string, kColors> colors_;  // the foreground of each colour
  std::array<std::string, kColors> foregroundParameters_;  // its SGR parameters, where combined
  std::array<int, kColors> numbers_{};       // the terminal colour each shows as
  std::array<bool, kColors> boldTaken_{};    // whether setting it turns bold on
  std::array<std::array<int, kColors>, kPens> costs_{};
  std::string black_;
  std::string boldOn_;
  std::string normal_;
  bool combined_ = false;  // one SGR for bold and colour, 22 ending bold
  bool usable_ = false;
};

}  // namespace console
