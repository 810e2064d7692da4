// Fuzz target: the item reader on any bytes. The first byte chooses the
// order of text and number items to take; the rest is the file. Whatever
// the bytes, reading ends in items or in a FatalError; a character that reads
// is written back in a form that reads again to the same file, and the save
// made from it, and the character loaded from that save, read too: the game
// never writes a file it refuses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/files.h"
#include "game/handoff_files.h"
#include "game/item_format.h"

namespace {

void takeItems(std::string_view content, std::uint8_t pattern) {
  game::ItemReader in(content, "FUZZ.DAT");
  try {
    for (int i = 0; i < 64; ++i) {
      if ((pattern >> (i % 8)) & 1) {
        in.number();
      } else {
        in.text();
      }
    }
  } catch (const console::FatalError& error) {
    if (error.file != "FUZZ.DAT" || error.reason.empty()) std::abort();
  }
}

// One write normalises what was read (quotes and line ends inside texts,
// numbers rounded to 7 digits); from then on a file reads as it was written.
void writtenCharacterReadsBack(std::string_view content) {
  game::Character character;
  game::HandOff handOff;
  try {
    game::readCharacterFile(content, character, handOff);
  } catch (const console::FatalError&) {
    return;
  }
  const std::string once = game::characterFileContent(character, handOff);
  if (once.size() > console::FileStore::kMaxFileSize) std::abort();  // too large to read back
  game::Character again;
  game::HandOff againTexts;
  try {
    game::readCharacterFile(once, again, againTexts);
  } catch (const console::FatalError&) {
    std::abort();  // the game wrote a file it cannot read
  }
  if (game::characterFileContent(again, againTexts) != once) std::abort();

  // The save, and the character a launcher loads from it.
  const std::string save = game::saveFileContent(character);
  if (save.size() > console::FileStore::kMaxFileSize) std::abort();
  try {
    const game::Character loaded = game::readSaveFile(save);
    const std::string handedOn = game::characterFileContent(loaded, handOff);
    game::readCharacterFile(handedOn, again, againTexts);
  } catch (const console::FatalError&) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view content(reinterpret_cast<const char*>(data) + 1, size - 1);
  takeItems(content, data[0]);
  writtenCharacterReadsBack(content);
  return 0;
}
