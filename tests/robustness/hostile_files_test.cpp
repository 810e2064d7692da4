// Broken and hostile hand-off files through the whole program: each either
// reads as documented or ends with a fatal error naming the file and the
// item, and never crashes, hangs, garbles the screen or deletes a file that
// was not read whole. And whatever character file the game accepts, what it
// writes back from it (as combat and as the launcher do) reads again, item
// for item.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "combat/defeat.h"
#include "combat/game_loop.h"
#include "combat/tests/combat_fixture.h"
#include "console/files.h"
#include "console/game_number.h"
#include "console/random.h"
#include "game/handoff_files.h"
#include "game/item_format.h"
#include "tests/support/case_name.h"
#include "tests/support/key_waits.h"
#include "tests/support/screen_text.h"
#include "zuvav/character_creation.h"
#include "zuvav/hall_of_fame.h"
#include "zuvav/launcher.h"
#include "zuvav/tests/launcher_fixture.h"
#include "zuvav/shop.h"
#include "zuvav/town.h"

namespace {

using testing_support::CombatFixture;
using testing_support::sampleCharacter;
using testing_support::sampleHandOff;

// CHARACTR.BAK as a launcher writes it for the sample character, with one
// line replaced (1-based) when a case needs it.
std::string characterFile(int line = 0, const std::string& replacement = "") {
  const std::string whole = game::characterFileContent(sampleCharacter(), sampleHandOff());
  if (line == 0) return whole;
  std::string out;
  std::size_t start = 0;
  for (int n = 1; start < whole.size(); ++n) {
    const std::size_t end = whole.find("\r\n", start) + 2;
    out += n == line ? replacement + "\r\n" : whole.substr(start, end - start);
    start = end;
  }
  return out;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Bytes of every value but the digits, so that no number item can read.
std::string binaryJunk(std::size_t size) {
  std::string junk;
  unsigned state = 12345;
  while (junk.size() < size) {
    state = state * 1103515245u + 12345u;
    const char byte = static_cast<char>(state >> 16);
    if (byte < '0' || byte > '9') junk += byte;
  }
  return junk;
}

// A CHARACTR.BAK that just fits the reader's limit on file size, with an
// unquoted name that takes what the other lines leave: written back with its
// quotes, it would no longer fit.
std::string fileFillingName() {
  const std::string rest = characterFile().substr(characterFile().find("\r\n"));
  return std::string(console::FileStore::kMaxFileSize - 1 - rest.size(), 'N') + rest;
}

// Every text and number at the longest the reader takes.
std::string largestCharacterFile() {
  const std::string text(game::kMaxTextLength, 'T');
  game::Character c;
  c.name = c.className = c.weaponName = c.classCode = text;
  for (float* number : {&c.level, &c.experience, &c.gold, &c.hp, &c.maxHp, &c.sp, &c.maxSp, &c.strength,
                        &c.intelligence, &c.agility, &c.luck, &c.weaponAttack, &c.maxAttack}) {
    *number = -1.234568e-45f;
  }
  game::HandOff h;
  h.separatorText = h.gameText3 = text;
  h.switches.fill(text);
  return game::characterFileContent(c, h);
}

constexpr const char* kMissing = "<missing>";
constexpr const char* kFifo = "<fifo>";
constexpr const char* kFolder = "<folder>";
constexpr const char* kLink = "<link>";  // to the file as it should be, elsewhere
constexpr const char* kLinkToNothing = "<link to nothing>";

struct Hostile {
  const char* what;
  std::string_view file;  // the one file of the three that is broken
  std::string content;    // or kMissing, kFifo, kFolder, kLink, kLinkToNothing
  // Empty: the files read and the game starts. Otherwise the fatal reason
  // and a part of the message that names the item.
  std::string fatalReason;
  std::string fatalDetail;
  // For files that read: what the game took from them.
  std::function<void(const combat::Game&)> check;
};

void PrintTo(const Hostile& h, std::ostream* out) { *out << h.what; }

std::vector<Hostile> hostileFiles() {
  using game::kCharacterFile;
  using game::kConfigFile;
  using game::kGameDataFile;
  const std::string whole = characterFile();
  const std::string longName(300, 'W');
  return {
      // Missing, empty, short.
      {"no VORNAL1.CFG", kConfigFile, kMissing, "File not found", "VORNAL1.CFG", {}},
      {"no GAMEDATA.TMP", kGameDataFile, kMissing, "File not found", "GAMEDATA.TMP", {}},
      {"no CHARACTR.BAK", kCharacterFile, kMissing, "File not found", "CHARACTR.BAK", {}},
      {"an empty CHARACTR.BAK", kCharacterFile, "", "Input past end of file", "item 1", {}},
      {"a CHARACTR.BAK of blanks and line ends", kCharacterFile, "  \r\n\r\n \n", "Input past end of file", "item 1", {}},
      {"CHARACTR.BAK cut after line 5", kCharacterFile, whole.substr(0, whole.find("10,8")), "Input past end of file",
       "item 10", {}},
      {"CHARACTR.BAK cut in the middle of a number", kCharacterFile, whole.substr(0, whole.find("340") + 1),
       "Input past end of file", "item 17", {}},
      {"GAMEDATA.TMP with 14 items", kGameDataFile, "\"/\",\"A\",\"B\",\"C\"\r\n\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\","
       "\"OFF\",\"OFF\",\"OFF\",\"OFF\",\"OFF\"\r\n", "Input past end of file", "item 15", {}},
      {"VORNAL1.CFG with two items", kConfigFile, "\"VORNAL\",\"2\"\r\n", "Input past end of file", "item 3", {}},
      // Lines joined, split, other line ends.
      {"the nine lines joined into one", kCharacterFile, replaceAll(whole, "\r\n", ",") + "\r\n", "", "",
       [](const combat::Game& g) { EXPECT_EQ(g.character, sampleCharacter()); }},
      {"every item on a line of its own", kCharacterFile, replaceAll(whole, ",", "\r\n"), "", "",
       [](const combat::Game& g) { EXPECT_EQ(g.character, sampleCharacter()); }},
      {"lone LF line ends", kCharacterFile, replaceAll(whole, "\r\n", "\n"), "", "",
       [](const combat::Game& g) { EXPECT_EQ(g.character, sampleCharacter()); }},
      {"lone CR line ends", kCharacterFile, replaceAll(whole, "\r\n", "\r"), "", "",
       [](const combat::Game& g) { EXPECT_EQ(g.character, sampleCharacter()); }},
      {"no line end after the last item", kCharacterFile, whole.substr(0, whole.size() - 2), "", "",
       [](const combat::Game& g) { EXPECT_EQ(g.handOff.switches[10], "OFF"); }},
      // Huge and binary.
      {"a line of six megabytes", kCharacterFile, "\"" + std::string(6 << 20, 'A') + "\"\r\n" + whole,
       "File too large", "CHARACTR.BAK", {}},
      {"binary junk", kCharacterFile, binaryJunk(4096), "Bad number", "CHARACTR.BAK", {}},
      {"NUL bytes inside a text", kCharacterFile, characterFile(1, std::string("\"AR\0WEN\"", 8)), "", "",
       [](const combat::Game& g) { EXPECT_EQ(g.character.name, std::string("AR\0WEN", 6)); }},
      // Numbers that are not decimal, out of range, negative, with exponents.
      {"a number in hexadecimal", kCharacterFile, characterFile(2, "\"WARRIOR\",0x1F"), "Bad number", "item 3", {}},
      {"a number with letters behind it", kCharacterFile, characterFile(2, "\"WARRIOR\",12ABC"), "Bad number",
       "item 3", {}},
      {"a number given as a quoted text", kCharacterFile, characterFile(2, "\"WARRIOR\",\"12\""), "Bad number",
       "item 3", {}},
      {"an empty number between commas", kCharacterFile, characterFile(3, "0,,100"), "Bad number", "item 5", {}},
      {"NAN and INF", kCharacterFile, characterFile(4, "NAN,INF"), "Bad number", "item 6", {}},
      {"a number beyond the range of the game's numbers", kCharacterFile, characterFile(3, "1E39,100"),
       "Number out of range", "item 4", {}},
      {"a negative number beyond the range", kCharacterFile, characterFile(3, "-1E39,100"), "Number out of range",
       "item 4", {}},
      {"a thousand digits", kCharacterFile, characterFile(3, std::string(1000, '9') + ",100"), "Number out of range",
       "item 4", {}},
      {"negative HP: the game starts and hands off a defeat", kCharacterFile, characterFile(4, "-5,250"), "", "",
       [](const combat::Game& g) {
         EXPECT_EQ(g.character.hp, -5);
         EXPECT_EQ(g.files.read(game::kOptionsFile), "\"DEAD\"\r\n");
       }},
      {"exponents, a plus sign, a leading point and D for E", kCharacterFile,
       characterFile(6, "1.5E+02,+7,.5E1,2D3"), "", "",
       [](const combat::Game& g) {
         EXPECT_EQ(g.character.strength, 150);
         EXPECT_EQ(g.character.intelligence, 7);
         EXPECT_EQ(g.character.agility, 5);
         EXPECT_EQ(g.character.luck, 2000);
       }},
      {"strength and agility of 1E20, with the experience to train and the gold to buy", kCharacterFile,
       characterFile(3, "1000,1E30").replace(characterFile(3, "1000,1E30").find("10,8,9,7"), 8, "1E20,8,1E20,7"), "",
       "",
       [](const combat::Game& g) { EXPECT_EQ(g.character.agility, 1e20f); }},
      {"every number at the edge of the range", kCharacterFile,
       replaceAll(replaceAll(characterFile(), ",340\r\n", ",3.402823E+38\r\n"), "10,8,9,7", "3.4E38,-3.4E38,1E-45,-1E-45"),
       "", "", [](const combat::Game& g) { EXPECT_EQ(g.character.intelligence, -3.4e38f); }},
      {"a name of the longest length a text may have", kCharacterFile,
       characterFile(1, "\"" + std::string(game::kMaxTextLength, 'L') + "\""), "", "",
       [](const combat::Game& g) { EXPECT_EQ(g.character.name.size(), game::kMaxTextLength); }},
      {"a name one character longer", kCharacterFile,
       characterFile(1, std::string(game::kMaxTextLength + 1, 'L')), "Text too long", "item 1", {}},
      {"an unquoted name that fills the file to the limit", kCharacterFile, fileFillingName(), "Text too long",
       "item 1", {}},
      {"every text and number at its longest", kCharacterFile, largestCharacterFile(), "", "",
       [](const combat::Game& g) { EXPECT_EQ(g.handOff.switches[10].size(), game::kMaxTextLength); }},
      {"leading zeros and a level of 1E30", kCharacterFile, characterFile(2, "\"WARRIOR\",0000000000001E30"), "", "",
       [](const combat::Game& g) { EXPECT_EQ(g.character.level, 1e30f); }},
      // Texts with control characters, escape sequences, quotes; texts too long.
      {"escape sequences and control bytes in the name", kCharacterFile,
       characterFile(1, "\"\x1b[2J\x1b]0;X\x07\x08\x7f\x9b" "31mEVIL\""), "", "",
       [](const combat::Game& g) { EXPECT_EQ(g.character.name, "\x1b[2J\x1b]0;X\x07\x08\x7f\x9b" "31mEVIL"); }},
      {"an unclosed quote ends at the line end", kCharacterFile, characterFile(1, "\"ARWEN"), "", "",
       [](const combat::Game& g) { EXPECT_EQ(g.character.name, "ARWEN"); }},
      {"a text without quotes", kCharacterFile, characterFile(1, "  ARWEN THE BOLD  "), "", "",
       [](const combat::Game& g) { EXPECT_EQ(g.character.name, "ARWEN THE BOLD"); }},
      {"a name of 300 letters", kCharacterFile, characterFile(1, "\"" + longName + "\""), "", "",
       [longName](const combat::Game& g) { EXPECT_EQ(g.character.name, longName); }},
      {"a separator of 200 letters", kCharacterFile, characterFile(8, "\"1\",\"" + std::string(200, '/') + "\",\"G3\""),
       "", "", [](const combat::Game& g) { EXPECT_EQ(g.handOff.separatorText.size(), 200u); }},
      {"a screen mode of junk", kConfigFile, "\"VORNAL\",\"\x1b[8;50;200t\"\r\n\"1.01\"\r\n", "", "",
       [](const combat::Game& g) { EXPECT_EQ(g.console.screen().rows(), 25); }},
      // Not files at all.
      {"CHARACTR.BAK is a folder", kCharacterFile, kFolder, "Not a file", "CHARACTR.BAK", {}},
      {"CHARACTR.BAK is a named pipe nobody writes to", kCharacterFile, kFifo, "Not a file", "CHARACTR.BAK", {}},
      {"GAMEDATA.TMP is a named pipe", kGameDataFile, kFifo, "Not a file", "GAMEDATA.TMP", {}},
      // Links are never followed, not even to a file that would read.
      {"VORNAL1.CFG is a link", kConfigFile, kLink, "A link, not a file", "VORNAL1.CFG", {}},
      {"GAMEDATA.TMP is a link", kGameDataFile, kLink, "A link, not a file", "GAMEDATA.TMP", {}},
      {"CHARACTR.BAK is a link", kCharacterFile, kLink, "A link, not a file", "CHARACTR.BAK", {}},
      {"CHARACTR.BAK is a link to nothing", kCharacterFile, kLinkToNothing, "A link, not a file", "CHARACTR.BAK", {}},
  };
}

class HostileFiles : public ::testing::TestWithParam<Hostile>, protected CombatFixture {
 protected:
  HostileFiles() {
    console.setRandomSource(std::make_unique<console::Lcg24>());  // the game's own draws
    game.character = {};
    game.handOff = {};
  }

  void arrange(const Hostile& h) {
    writeHandOffFiles(sampleCharacter(), sampleHandOff());
    const std::filesystem::path path = folder.path() / std::string(h.file);
    if (h.content == kLink || h.content == kLinkToNothing) {
      // The file as it should be, moved elsewhere, and the link in its place.
      const std::filesystem::path target = elsewhere.path() / std::string(h.file);
      std::filesystem::rename(path, target);
      if (h.content == kLinkToNothing) std::filesystem::remove(target);
      std::filesystem::create_symlink(target, path);
      return;
    }
    std::filesystem::remove(path);
    if (h.content == kFolder) {
      std::filesystem::create_directory(path);
    } else if (h.content == kFifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else if (h.content != kMissing) {
      folder.write(h.file, h.content);
    }
  }

  // Runs the program with no keys: the first key read ends it, through the
  // hand-off the moment calls for.
  std::optional<console::FatalError> run() {
    try {
      combat::runCombat(game, "/KV_COMBAT");
    } catch (const console::FatalError& error) {
      return error;
    }
    return std::nullopt;
  }

  testing_support::TempFolder elsewhere;  // where links point
};

// No cell of the screen holds a control character that a terminal would act on.
void expectNoControlCells(const console::Screen& screen) {
  for (int row = 1; row <= console::Screen::kMaxRows; ++row) {
    for (int column = 1; column <= console::Screen::kColumns; ++column) {
      const char32_t ch = screen.at(row, column).ch;
      EXPECT_FALSE(ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) << row << "," << column;
    }
  }
}

TEST_P(HostileFiles, ReadAsDocumentedOrFatalNamingFileAndItem) {
  const Hostile& h = GetParam();
  arrange(h);
  const std::optional<console::FatalError> fatal = run();
  if (!h.fatalReason.empty()) {
    ASSERT_TRUE(fatal.has_value()) << "the files were read";
    EXPECT_EQ(fatal->reason, h.fatalReason) << fatal->what();
    EXPECT_EQ(fatal->file, h.file) << fatal->what();
    EXPECT_NE(std::string(fatal->what()).find(h.fatalDetail), std::string::npos) << fatal->what();
    const bool link = h.content == kLink || h.content == kLinkToNothing;
    // Of a link, nothing of the file it points to is told: no item, no path.
    if (link) {
      EXPECT_EQ(std::string(fatal->what()), h.fatalReason + ": " + std::string(h.file));
    }
    // The file that failed, and every file read after it, are still there.
    if (link) {
      EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / std::string(h.file)));
    } else {
      EXPECT_EQ(folder.has(h.file), h.content != kMissing);
    }
    if (h.file != game::kCharacterFile) {
      EXPECT_TRUE(folder.has(game::kCharacterFile));
    }
    EXPECT_FALSE(folder.has(game::kOptionsFile));
    return;
  }
  ASSERT_FALSE(fatal.has_value()) << fatal->what();
  EXPECT_TRUE(folder.has(game::kConfigFile));
  EXPECT_FALSE(folder.has(game::kGameDataFile));
  // Handed off at the end of the keys, with what was read.
  ASSERT_TRUE(folder.has(game::kOptionsFile));
  game::Character back;
  game::HandOff backTexts;
  game::readCharacterFile(folder.read(game::kCharacterFile), back, backTexts);
  EXPECT_EQ(back.name, game.character.name);
  expectNoControlCells(screen());
  if (h.check) h.check(game);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFiles, ::testing::ValuesIn(hostileFiles()), testing_support::ByWhat());

// --- What the game writes, it reads back ---

// The character files among the hostile files.
std::vector<Hostile> characterFiles() {
  std::vector<Hostile> out;
  for (Hostile& h : hostileFiles()) {
    if (h.file == game::kCharacterFile && h.content != kMissing && h.content != kFifo && h.content != kFolder &&
        h.content != kLink && h.content != kLinkToNothing) {
      out.push_back(std::move(h));
    }
  }
  return out;
}

struct Written {
  std::string what;
  std::string content;
  bool save;  // VORNAL1.SAV's layout, else CHARACTR.BAK's
};

// Every file the game writes from a character it has read: combat at every
// exit, after a defeat and at a save; the launcher keeping it, after the town
// (a rest, a training where the experience allows, the best weapon the gold
// buys), and a saved game it loads, with the texts it gives a loaded game.
std::vector<Written> writtenFrom(const game::Character& read, const game::HandOff& texts) {
  std::vector<Written> out;
  out.push_back({"combat's hand-off and the launcher's copy", game::characterFileContent(read, texts), false});
  game::HandOff afterDefeat = texts;
  combat::switchOffAfterDefeat(afterDefeat);
  out.push_back({"combat's hand-off after a defeat", game::characterFileContent(read, afterDefeat), false});
  const std::string save = game::saveFileContent(read);
  out.push_back({"combat's save", save, true});
  game::Character inTown = read;
  zuvav::rest(inTown);
  if (zuvav::canTrain(inTown)) zuvav::train(inTown);
  if (const zuvav::ShopWeapon* weapon = zuvav::bestAffordableWeapon(inTown)) {
    inTown = zuvav::withWeaponBought(inTown, *weapon);
  }
  out.push_back({"the launcher after the town", game::characterFileContent(inTown, texts), false});
  try {
    out.push_back({"the launcher's loaded save", game::characterFileContent(game::readSaveFile(save),
                                                                              zuvav::freshHandOff()), false});
  } catch (const console::FatalError& error) {
    ADD_FAILURE() << "the game refuses the save it wrote: " << error.what();
  }
  return out;
}

// Reads a written file as the programs of the game read it: through the
// file store's limits, then item by item. Returns it written again.
std::string readAndWriteAgain(const testing_support::TempFolder& folder, const Written& w) {
  const console::FileStore files(folder.path());
  const std::string_view name = w.save ? game::kSaveFile : game::kCharacterFile;
  files.replace(name, w.content);
  const std::string content = files.read(name);
  if (w.save) return game::saveFileContent(game::readSaveFile(content));
  game::Character character;
  game::HandOff texts;
  game::readCharacterFile(content, character, texts);
  game::Character again;
  game::HandOff againTexts;
  game::readCharacterFile(game::characterFileContent(character, texts), again, againTexts);
  EXPECT_EQ(again, character) << w.what;
  EXPECT_EQ(againTexts, texts) << w.what;
  return game::characterFileContent(character, texts);
}

class WrittenBack : public ::testing::TestWithParam<Hostile> {};

TEST_P(WrittenBack, WhatTheGameWritesFromAnAcceptedFileReadsAgainItemForItem) {
  game::Character read;
  game::HandOff texts;
  try {
    game::readCharacterFile(GetParam().content, read, texts);
  } catch (const console::FatalError& error) {
    EXPECT_FALSE(GetParam().fatalReason.empty()) << error.what();
    return;  // refused: nothing is written from it
  }
  const testing_support::TempFolder folder;
  for (const Written& w : writtenFrom(read, texts)) {
    SCOPED_TRACE(w.what);
    EXPECT_LE(w.content.size(), console::FileStore::kMaxFileSize);
    std::string again;
    try {
      again = readAndWriteAgain(folder, w);
    } catch (const console::FatalError& error) {
      ADD_FAILURE() << "the game refuses what it wrote: " << error.what();
      continue;
    }
    EXPECT_EQ(again, w.content);
  }
}

INSTANTIATE_TEST_SUITE_P(CharacterFiles, WrittenBack, ::testing::ValuesIn(characterFiles()), testing_support::ByWhat());

// Long texts are cut at the screen's edge: nothing wraps onto the next row
// and nothing scrolls, so every other row is as with a short text.
TEST(HostileTexts, LongTextsAreCutAtTheEdgeAndLeaveTheOtherRowsAlone) {
  const auto screenWith = [](const std::string& line1, int line) {
    CombatFixture f;
    f.console.setRandomSource(std::make_unique<console::Lcg24>());
    f.writeHandOffFiles(sampleCharacter(), sampleHandOff());
    f.folder.write(game::kCharacterFile, characterFile(line, line1));
    combat::runCombat(f.game, "/KV_COMBAT");
    std::vector<std::string> rows;
    for (int row = 1; row <= console::Screen::kMaxRows; ++row) rows.push_back(f.screen().rowText(row));
    return rows;
  };
  struct Field {
    int line;
    std::string shortText;
    std::string longText;
  };
  const std::vector<Field> fields = {
      {1, "\"W\"", "\"" + std::string(400, 'W') + "\""},
      {2, "\"W\",1", "\"" + std::string(400, 'W') + "\",1"},
      {7, "\"W\",12,340", "\"" + std::string(400, 'W') + "\",12,340"},
  };
  for (const Field& field : fields) {
    SCOPED_TRACE(field.line);
    const std::vector<std::string> shortRows = screenWith(field.shortText, field.line);
    const std::vector<std::string> longRows = screenWith(field.longText, field.line);
    int rowsChanged = 0;
    for (std::size_t row = 0; row < shortRows.size(); ++row) rowsChanged += shortRows[row] != longRows[row];
    EXPECT_EQ(rowsChanged, 1) << "the long text reached other rows";
  }
}

// --- The launcher's files as links ---

// Each file the launcher reads, made a link to a file elsewhere that would
// read well and holds a secret: the launcher refuses it by name or replaces
// the link, and shows nothing of the secret; the file it points to stays.
TEST(LauncherFileLinks, AreRefusedByNameOrReplacedAndNothingOfTheirTargetIsShown) {
  const game::Character secret = zuvav::newCharacter("SECRET", *game::findClass("1"));
  const game::Character player = zuvav::newCharacter("ARWEN", *game::findClass("1"));
  const std::string secretCharacter = game::characterFileContent(secret, zuvav::freshHandOff());
  struct Case {
    const char* what;
    std::string_view file;
    std::string target;        // what the linked file holds
    bool characterInPlay;      // a CHARACTR.BAK of ARWEN besides
    std::string keys;
    std::string shown;         // on some screen, naming the file; empty: the launcher replaces the link
    zuvav_testing::CombatPart combat = {};
  };
  const std::vector<Case> cases = {
      {"CHARACTR.BAK", game::kCharacterFile, secretCharacter, false, "\r\r", "A link, not a file: CHARACTR.BAK"},
      {"CHARACTR.KEP", zuvav::kKeptCharacterFile, secretCharacter, false, "\r\r", "A link, not a file: CHARACTR.KEP"},
      {"VORNAL1.SAV", game::kSaveFile, game::saveFileContent(secret), true, "LQ", "A link, not a file: VORNAL1.SAV"},
      {"SCORES.DAT", zuvav::kScoresFile, zuvav::recordLine(zuvav::recordOf(secret, zuvav::kFateKilled, 0)), true,
       "F\rQ", "A link, not a file: SCORES.DAT"},
      {"OPTIONS.DAT as combat leaves it", game::kOptionsFile, game::optionsContent(game::kStepQuit), true, "\r\r\r",
       "A link, not a file: OPTIONS.DAT",
       [](const console::FileStore& files) {
         files.replace(game::kCharacterFile, files.read(game::kCharacterFile));
         std::filesystem::remove(files.folder() / std::string(game::kOptionsFile));
         std::filesystem::create_symlink(files.folder() / ".." / "secret" / std::string(game::kOptionsFile),
                                         files.folder() / std::string(game::kOptionsFile));
         return zuvav_testing::FakeRunner::ended(0);
       }},
      {"GAMEDATA.KEP, replaced before the fight", zuvav::kKeptGameDataFile, "\"SECRET\"\r\n", true, "\r\r", "",
       zuvav_testing::combatEnding(std::string(game::kStepQuit))},
      {"VORNAL1.CFG, replaced before the fight", game::kConfigFile, "\"SECRET\",\"1\"\r\n\"SECRET\"\r\n", true,
       "\r\r", "", zuvav_testing::combatEnding(std::string(game::kStepQuit))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempFolder parent;
    const std::filesystem::path game = parent.path() / "game";
    const std::filesystem::path elsewhere = parent.path() / "secret";
    std::filesystem::create_directory(game);
    std::filesystem::create_directory(elsewhere);
    const std::filesystem::path target = elsewhere / std::string(c.file);
    { std::ofstream(target, std::ios::binary) << c.target; }
    // OPTIONS.DAT is made a link by combat, where it leaves its files.
    if (c.file != game::kOptionsFile) std::filesystem::create_symlink(target, game / std::string(c.file));
    const console::FileStore files(game);
    if (c.characterInPlay) files.replace(game::kCharacterFile, game::characterFileContent(player, zuvav::freshHandOff()));

    console::Headless screen;
    console::Console console{screen};
    zuvav_testing::FakeRunner runner{screen, files};
    if (c.combat) runner.combatRuns.push_back(c.combat);
    zuvav::Launcher launcher{console, files, runner, [] { return 24; }};
    const testing_support::KeyWaits waits(screen);
    screen.pushKeys(c.keys);
    zuvav::runLauncher(launcher);

    bool named = c.shown.empty();
    for (const console::Screen& seen : waits.screens) {
      const std::string text = testing_support::dump(seen);
      EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
      named = named || text.find(c.shown) != std::string::npos;
    }
    EXPECT_TRUE(named) << "no screen said " << c.shown << "\n" << testing_support::dump(console.screen());
    if (c.shown.empty()) {
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(game / std::string(c.file))))
          << "the link was not replaced";
    }
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.target) << "the file it points to changed";
  }
}

}  // namespace
