// Which of the game's files the launcher writes, and when.
//
// CHARACTR.BAK is only ever replaced whole, and only by something at least
// as good: the character after a fight, a rest, a training or a purchase;
// a new or loaded one only where the old is dead, absent, or given up by
// the player's own confirmation. Combat deletes CHARACTR.BAK when it starts,
// so every write of the character between fights also gives it a second
// name, CHARACTR.KEP, in the same batch: if combat is cut off before it
// writes the character back, the kept copy is the character's one name and
// the next start takes it, or offers the save made during that fight when
// there is one. Once a fight has ended properly, the kept copy becomes a
// second name of the character the fight handed back. A write of the
// launcher's own that fails throws console::FatalError with its reason, and
// every file stays whole.
#pragma once

#include <optional>
#include <string>

#include "console/files.h"
#include "game/character.h"

namespace zuvav {

// The character the launcher goes on with, and the texts and switches it
// carries from fight to fight.
struct Player {
  game::Character character;
  game::HandOff handOff;
};

// "1" (80 by 30) for a terminal of 30 rows or more, else "2" (80 by 25).
std::string videoChoiceFor(int rows);

// Writes what combat reads: VORNAL1.CFG (the screen for a terminal of
// `terminalRows`), GAMEDATA.TMP and CHARACTR.BAK, then the kept copy, in one
// batch; a file that already holds its content is not written again, and
// GAMEDATA.TMP and the kept copy are second names of GAMEDATA.KEP and
// CHARACTR.BAK. Removes the town's mark. An OPTIONS.DAT left from before
// stays: combat replaces it at every exit, and the fight takes only a new
// one as its own.
void prepareCombat(const console::FileStore& files, const Player& player, int terminalRows);

// The character changed in the town (a rest, a training, a purchase), with
// its kept copy.
void keepCharacter(const console::FileStore& files, const Player& player);
// The character enters the town: its kept copy, and the town's mark that
// brings the next start back to the town when the player quits there.
void markInTown(const console::FileStore& files, const Player& player);

// A character that retired in glory leaves the folder: its kept copy, then
// CHARACTR.BAK, then the town's mark are removed, so that the next start
// finds no character, and at no moment a kept copy without CHARACTR.BAK
// that would bring it back; last goes VORNAL1.SAV when it holds the same
// character (isSameCharacter), which loading would bring back to retire
// again. A save of another character, or one that cannot be read, stays.
// Throws FatalError when a file cannot be removed: the files before it are
// gone, those after it are left.
void removeCharacter(const console::FileStore& files, const game::Character& retired);

// What a fight that ended by itself handed back: the next step it named in
// OPTIONS.DAT, and the character of CHARACTR.BAK with the texts and
// switches it carries.
struct FightOutcome {
  std::string step;
  Player player;
};
// Reads the outcome over `before`, the player that went into the fight. An
// OPTIONS.DAT that is still `earlierStep`, the file of an earlier fight,
// counts as none. Throws FatalError when the fight left no outcome.
FightOutcome readFightOutcome(const console::FileStore& files,
                              const std::optional<console::FileStore::Identity>& earlierStep, Player before);
// After a fight that ended properly, the kept copy becomes a second name of
// its outcome. Where that cannot be done, the copy of before the fight
// stays: CHARACTR.BAK goes before it at the next start, and the next fight
// makes it again; so a failure here is passed over.
void keepFightOutcome(const console::FileStore& files, const Player& player);

// Whether the saved game holds the living character in play: the same name
// and the same class. Loading it takes that character back to where it was
// saved and gives nobody up, so the hall of fame gains no record; a save of
// any other character replaces the one in play, which retires.
bool isSameCharacter(const game::Character& inPlay, const game::Character& saved);

}  // namespace zuvav
