// Keeping records in SCORES.NEW and landing them in SCORES.DAT once.
#include "pending_records.h"

#include <cstdint>

namespace zuvav {
namespace {

// The note of a landing: a line of its own in front of the records, which
// always begin with a double quote (recordLine quotes every text).
constexpr std::string_view kLandingNote = "#SCORES.DAT ";

// A digest of SCORES.DAT's content (FNV-1a, 64 bits) in hexadecimal: what a
// landing notes it is about to write, and what tells that it did.
std::string digest(std::string_view content) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : content) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<std::size_t>(i)] = kDigits[hash & 0xF];
  return text;
}

struct PendingFile {
  bool present = false;
  std::string note;  // the digest a landing noted, or empty
  std::vector<Record> records;
};

PendingFile readPendingFile(const console::FileStore& files) {
  PendingFile pending;
  if (!files.exists(kPendingScoresFile)) return pending;
  pending.present = true;
  std::string_view content;
  const std::string whole = files.read(kPendingScoresFile);
  content = whole;
  if (content.starts_with(kLandingNote)) {
    const std::size_t end = content.find('\n');
    std::string_view line = content.substr(kLandingNote.size(), end - kLandingNote.size());
    if (line.ends_with('\r')) line.remove_suffix(1);
    pending.note = std::string(line);
    content = end == std::string_view::npos ? std::string_view{} : content.substr(end + 1);
  }
  pending.records = readHallOfFame(content).records;
  return pending;
}

// Whether SCORES.DAT holds what the note says a landing was to write. A
// SCORES.DAT that cannot be read cannot have taken it.
bool landedAsNoted(const console::FileStore& files, const PendingFile& pending) {
  if (pending.note.empty()) return false;
  try {
    return digest(scoresWith(files, {}).before) == pending.note;
  } catch (const console::FatalError&) {
    return false;
  }
}

std::string linesOf(const std::vector<Record>& records) {
  std::string lines;
  for (const Record& record : records) lines += recordLine(record);
  return lines;
}

// A SCORES.NEW that has landed goes; where it cannot, its note tells the
// next landing that it has.
void removeLanded(const console::FileStore& files) {
  try {
    files.remove(kPendingScoresFile);
  } catch (const console::FatalError&) {
  }
}

}  // namespace

std::vector<Record> pendingRecords(const console::FileStore& files) {
  PendingFile pending = readPendingFile(files);
  if (landedAsNoted(files, pending)) return {};
  return std::move(pending.records);
}

void keepPending(const console::FileStore& files, const Record& record) {
  std::vector<Record> records = pendingRecords(files);
  records.push_back(record);
  files.replace(kPendingScoresFile, linesOf(records));
}

Landing landPending(const console::FileStore& files, std::vector<Record>& unkept) {
  Landing landing;
  std::vector<Record> waiting;
  bool inFile = false;
  try {
    const PendingFile pending = readPendingFile(files);
    inFile = pending.present;
    if (!landedAsNoted(files, pending)) waiting = pending.records;
    waiting.insert(waiting.end(), unkept.begin(), unkept.end());
    if (waiting.empty()) {
      // Nothing waits: a SCORES.NEW that landed goes, or stays for the next start.
      if (inFile) removeLanded(files);
      return landing;
    }
    const ScoresUpdate update = scoresWith(files, waiting);
    // The note first, with every record that waits: once SCORES.DAT holds
    // them, a SCORES.NEW left behind is known to have landed. Without a
    // SCORES.NEW to land twice from, a landing can do without its note.
    try {
      files.replace(kPendingScoresFile, std::string(kLandingNote) + digest(update.after) + "\r\n" + linesOf(waiting));
      inFile = true;
      unkept.clear();
    } catch (const console::FatalError&) {
      if (inFile) throw;
    }
    files.replace(kScoresFile, update.after);
    landing.landed = std::move(waiting);
    unkept.clear();
    removeLanded(files);
  } catch (const console::FatalError& error) {
    landing.failure = error;
    landing.waiting = waiting.empty() ? unkept.size() : waiting.size();
    landing.kept = unkept.empty();
  }
  return landing;
}

}  // namespace zuvav
