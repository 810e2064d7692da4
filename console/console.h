// The console services the game code uses: the screen, the keyboard, the
// clock and random numbers. Game code draws into the screen model through
// these operations and never talks to a terminal itself.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "backend.h"
#include "random.h"
#include "screen.h"
#include "vocabulary.h"

namespace console {

class Console {
 public:
  // The backend must outlive the console. Draws come from the 24-bit
  // generator unless a test puts another source in.
  explicit Console(Backend& backend);

  // "1": 80 by 30, "2": 80 by 25, other text: no change. A change clears the screen.
  void selectScreenMode(std::string_view mode);
  // All cells blank, cursor at row 1, column 1. The first clear takes the terminal.
  void clearScreen();
  void moveCursor(int row, int column);
  void setColor(int color);
  // Code page 437 text at the cursor in the current colour.
  void writeText(std::string_view text, bool lineEnd = false);
  // writeText of the screen form of x (sign position, digits, one blank).
  void writeNumber(float x, bool lineEnd = false);
  // Shows the screen, then waits for one key, without echo. Enter is 13,
  // Esc 27, keys without a character 0. Throws InputClosed.
  char readKey();
  // readKey, except that the keys that move through a page (Up, Down, Page
  // Up, Page Down, Home, End) come as their codes of console::move.
  int readKeyOrMove();

  void seedRandomFromClock();
  double randomUnit();

  // Lends the terminal to another program for as long as `borrower` runs
  // (the launcher runs title and combat this way) and returns what it
  // returns. The terminal is first given back as it was found; it is taken
  // again at the next clear or key read, which paints the whole screen, so
  // a program that ends right after a loan leaves the terminal as it was.
  // Drawing in between goes only to the model.
  template <typename Borrower>
  auto lendTerminal(Borrower&& borrower) {
    giveBackForLoan();
    return borrower();
  }

  const Screen& screen() const { return screen_; }
  // Replaces the source of draws (tests script them).
  void setRandomSource(std::unique_ptr<RandomSource> source) { random_ = std::move(source); }
  RandomSource& randomSource() { return *random_; }
  bool screenTaken() const { return hold_ == Hold::Taken; }

 private:
  // Before the first take, text goes out as plain lines (the refusal);
  // once lent, it goes nowhere until the terminal is taken again.
  enum class Hold { NotYet, Taken, Lent };

  void takeScreen();
  void giveBackForLoan();
  std::string_view numberText(float x);

  Backend& backend_;
  Screen screen_;
  std::unique_ptr<RandomSource> random_;
  Hold hold_ = Hold::NotYet;
  // The screen form of numbers written before, found by their bits: the
  // panels write the same twenty numbers before every key, and a number
  // that has not changed is not formatted again.
  struct NumberText {
    std::uint32_t bits = 0;
    std::uint8_t length = 0;  // 0: the slot is empty
    std::array<char, 15> text{};
  };
  std::array<NumberText, 64> numberTexts_{};
};

}  // namespace console
