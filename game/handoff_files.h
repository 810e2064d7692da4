// The hand-off files the programs of the game exchange: VORNAL1.CFG,
// GAMEDATA.TMP, CHARACTR.BAK, OPTIONS.DAT and VORNAL1.SAV, their names and
// their contents read and written without touching the disk.
#pragma once

#include <string>
#include <string_view>

#include "character.h"

namespace game {

inline constexpr std::string_view kConfigFile = "VORNAL1.CFG";
inline constexpr std::string_view kGameDataFile = "GAMEDATA.TMP";
inline constexpr std::string_view kCharacterFile = "CHARACTR.BAK";
inline constexpr std::string_view kOptionsFile = "OPTIONS.DAT";
inline constexpr std::string_view kSaveFile = "VORNAL1.SAV";

// The next step named for the launcher in OPTIONS.DAT.
inline constexpr std::string_view kStepQuit = "QUIT";
inline constexpr std::string_view kStepTown = "TOWN";
inline constexpr std::string_view kStepDead = "DEAD";

// VORNAL1.SAV stores ten numbers raised by these addends; whatever loads a
// saved game subtracts them again.
inline constexpr float kSaveLevelAddend = 17;
inline constexpr float kSaveGoldAddend = 1999;
inline constexpr float kSaveHpAddend = 277;         // hp and maxHp
inline constexpr float kSaveSpAddend = 313;         // sp and maxSp
inline constexpr float kSaveAttributeAddend = 41;   // strength, intelligence, agility, luck

// VORNAL1.CFG: cfgText1, videoChoice; cfgText3.
void readConfiguration(std::string_view content, HandOff& handOff);
std::string configurationContent(const HandOff& handOff);

// GAMEDATA.TMP: separatorText, gameText2, gameText3, gameText4; switch1 to switch11.
void readGameData(std::string_view content, HandOff& handOff);
std::string gameDataContent(const HandOff& handOff);

// CHARACTR.BAK: the character in seven lines, then classCode, separatorText
// and gameText3, then the eleven switches. Errors name `fileName`, for a copy
// kept under another name.
void readCharacterFile(std::string_view content, Character& character, HandOff& handOff,
                       std::string_view fileName = kCharacterFile);
std::string characterFileContent(const Character& character, const HandOff& handOff);

// OPTIONS.DAT: the next step as one text item.
std::string optionsContent(std::string_view step);
std::string readOptions(std::string_view content);

// VORNAL1.SAV: lines 1 to 7 as in CHARACTR.BAK with the addends, then classCode.
std::string saveFileContent(const Character& character);
Character readSaveFile(std::string_view content);

}  // namespace game
