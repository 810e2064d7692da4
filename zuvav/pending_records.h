// Records on their way into the hall of fame: every death and every
// retirement reaches SCORES.DAT, once, even when SCORES.DAT cannot be
// written at that moment (an immutable file, a named pipe or a folder in
// its place, a full disk, a folder the game may not write).
//
// A record is kept first in SCORES.NEW, beside the character's files,
// written atomically as every file of the game; then it lands: SCORES.DAT
// is replaced with it added, and SCORES.NEW goes. What fails keeps it
// waiting there, and the next landing (at the launcher's every start, and
// when the player presses a key on the message of the failure) tries again.
// So that a landing cut off between its two writes lands nothing twice,
// SCORES.NEW first notes what SCORES.DAT is to hold (its content's digest);
// a SCORES.NEW whose note SCORES.DAT already matches has landed. Where even
// SCORES.NEW cannot be written, the record waits in the launcher's memory
// for as long as it runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/files.h"
#include "hall_of_fame.h"

namespace zuvav {

inline constexpr std::string_view kPendingScoresFile = "SCORES.NEW";

// Adds the record to SCORES.NEW. Throws FatalError when it cannot be
// written, or when SCORES.NEW is there but cannot be read (it is then left
// as it is).
void keepPending(const console::FileStore& files, const Record& record);

// The records waiting in SCORES.NEW that SCORES.DAT has not taken yet.
// Throws FatalError when SCORES.NEW cannot be read.
std::vector<Record> pendingRecords(const console::FileStore& files);

struct Landing {
  std::vector<Record> landed;               // what SCORES.DAT took now
  std::optional<console::FatalError> failure;  // why the others still wait
  std::size_t waiting = 0;                  // how many still wait
  bool kept = true;                         // they wait in SCORES.NEW, not in memory only
};

// Moves every waiting record, those of SCORES.NEW and `unkept` (records that
// could not even be kept there), into SCORES.DAT. On success `unkept` is
// emptied; on a failure `unkept` holds what waits in memory only.
Landing landPending(const console::FileStore& files, std::vector<Record>& unkept);

}  // namespace zuvav
