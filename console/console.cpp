// The console services, on top of the screen model and a backend.
#include "console.h"

#include <algorithm>
#include <cstring>

#include "number_text.h"
#include "text.h"

namespace console {

Console::Console(Backend& backend) : backend_(backend), random_(std::make_unique<Lcg24>()) {}

// Does nothing while the terminal is held; after a loan it goes to the backend again.
void Console::takeScreen() {
  if (hold_ == Hold::Taken) return;
  hold_ = Hold::Taken;
  backend_.takeScreen();
}

void Console::giveBackForLoan() {
  backend_.releaseScreen();  // also when it was never taken: the backend may have more to settle
  hold_ = Hold::Lent;
}

void Console::selectScreenMode(std::string_view mode) {
  if (mode == "1" || mode == "2") takeScreen();
  screen_.selectMode(mode);
}

void Console::clearScreen() {
  takeScreen();
  screen_.clear();
}

void Console::moveCursor(int row, int column) { screen_.moveCursor(row, column); }

void Console::setColor(int color) { screen_.setColor(color); }

void Console::writeText(std::string_view text, bool lineEnd) {
  // Only before the first take; the model gets the text in every state, so a later present shows
  // it.
  if (hold_ == Hold::NotYet) {
    std::string utf8;
    for (const char byte : text) appendUtf8(utf8, cp437ToUnicode(static_cast<unsigned char>(byte)));
    backend_.writePlain(utf8, lineEnd);
  }
  screen_.writeText(text, lineEnd);
}

// The view points into the slot, so it holds only until another number landing there overwrites
// it.
std::string_view Console::numberText(float x) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  // The product wraps at 32 bits and its top six bits pick the slot, 0 to 63: 1.0f (bits
  // 0x3F800000) lands in 25.
  NumberText& slot = numberTexts_[(bits * 2654435761u) >> 26];  // 64 slots
  // The length test is needed because 0.0f has bits 0, the same as an empty slot.
  if (slot.length == 0 || slot.bits != bits) {
    const std::string text = screenForm(x);  // at most 14 characters
    slot.bits = bits;
    slot.length = static_cast<std::uint8_t>(std::min(text.size(), slot.text.size()));
    std::memcpy(slot.text.data(), text.data(), slot.length);
  }
  return {slot.text.data(), slot.length};
}

void Console::writeNumber(float x, bool lineEnd) { writeText(numberText(x), lineEnd); }

char Console::readKey() {
  const int key = readKeyOrMove();
  return move::isMove(key) ? '\0' : static_cast<char>(key);
}

// Before the first take neither step runs: the key is read with nothing presented. After a loan
// the take must come first, since it sets the state the present depends on.
int Console::readKeyOrMove() {
  if (hold_ == Hold::Lent) takeScreen();
  if (hold_ == Hold::Taken) backend_.present(screen_);
  return backend_.readKey(screen_);
}

void Console::seedRandomFromClock() { random_->reseed(backend_.secondsSinceMidnight()); }

double Console::randomUnit() { return random_->next(); }

}  // namespace console
