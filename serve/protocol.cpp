// Reading the browser's messages and writing the host's notices.
#include "protocol.h"

#include <array>
#include <charconv>
#include <sys/wait.h>

#include "game_process.h"
#include "game/exit_status.h"

namespace serve::protocol {
namespace {

// A decimal number of 1 to 4 digits, nothing else.
bool takeNumber(std::string_view text, int& out) {
  // Four digits at most means 9999 at most, so the value fits an int.
  if (text.empty() || text.size() > 4) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  // from_chars stops at the first character that is no digit, so "80x" is caught by the end not
  // being reached. It would accept a minus sign, which is why the first character is checked too.
  // Leading zeros pass: "0080" is 80.
  return error == std::errc{} && end == text.data() + text.size() && text.front() != '-' && text.front() != '+';
}

// "80 25" splits at the first blank into 80 columns and 25 rows. A second blank, as in "80  25" or
// "80 25 ", stays in the rows' part and makes it invalid.
Message parseResize(std::string_view text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return Invalid{};
  Resize size{};
  if (!takeNumber(text.substr(0, blank), size.columns) || !takeNumber(text.substr(blank + 1), size.rows)) {
    return Invalid{};
  }
  // takeNumber lets 0 and anything up to 9999 through; the terminal's limits are applied here, so
  // "500 300" is the largest size taken and "501 300" is invalid.
  if (size.columns < 1 || size.columns > kMaxColumns || size.rows < 1 || size.rows > kMaxRows) return Invalid{};
  return size;
}

// One notice with the word the page gets and the sentence the player reads.
struct NoticeWords {
  Notice notice;
  std::string_view word;
  std::string_view sentence;
};
// Rows are found by their notice, not by position, so their order is free. A new Notice needs a
// row here and the array's count raised with it.
constexpr std::array<NoticeWords, 14> kNotices = {{
    {Notice::Waiting, "waiting", "Your game in another window is being saved; it continues here in a moment."},
    {Notice::Full, "full", "The host is full: every seat is taken. Try again in a while."},
    {Notice::Idle, "idle", "No key for too long: your game was put away. Your character waits for you."},
    {Notice::TakenOver, "taken", "You opened your game in another window; it continues there."},
    {Notice::Ended, "ended", "Your game has ended."},
    {Notice::Elsewhere, "elsewhere",
     "Your game is open elsewhere (over ssh, say). End it there, then sign in here again."},
    {Notice::Stopping, "stopping", "The host is shutting down; your character was put away."},
    {Notice::Failed, "failed", "Your game could not be started; the host's log tells why."},
    {Notice::Closed, "closed", "The host's keeper has signed you out; your character was put away."},
    {Notice::NoGame, "nogame", "That player is not in a game now."},
    {Notice::Refused, "refused", "That player does not take watchers."},
    {Notice::Crowded, "crowded", "That game has as many watchers as it takes; try again later."},
    {Notice::Behind, "behind", "Your connection fell behind the game; watch again to catch up."},
    {Notice::Over, "over", "The game you watched has ended."},
}};

}  // namespace

// The first character picks the kind: "kabc" gives the keys "abc", "r80 25" a resize. Keys only
// point into `text`, so the caller must keep the text for as long as it uses the message.
Message parse(std::string_view text) {
  if (text.empty()) return Invalid{};
  const std::string_view rest = text.substr(1);
  switch (text.front()) {
    // A "k" with no keys after it is invalid. Both branches are wrapped in Message because the
    // conditional needs one common type.
    case 'k': return rest.empty() ? Message{Invalid{}} : Message{Keys{rest}};
    case 'r': return parseResize(rest);
    default: return Invalid{};
  }
}

// Joins word and sentence with a colon, as in "ended:Your game has ended."
std::string noticeText(Notice notice) {
  for (const NoticeWords& words : kNotices) {
    if (words.notice == notice) return std::string(words.word) + ":" + std::string(words.sentence);
  }
  // Reached only by a value without a row in the table; the page still gets a word and a colon,
  // with an empty sentence.
  return "failed:";
}

std::string watchersText(int count) { return "watchers:" + std::to_string(count); }

Notice endingNotice(int waitStatus) {
  // A game killed by a signal has no exit status to read, so this test must come before
  // WEXITSTATUS; the player is told that the game ended.
  if (!WIFEXITED(waitStatus)) return Notice::Ended;
  // Two exit statuses have a meaning of their own; any other, zero or not, counts as an ordinary
  // end.
  switch (WEXITSTATUS(waitStatus)) {
    case kCannotStart: return Notice::Failed;
    case game::kFolderInUseStatus: return Notice::Elsewhere;
    default: return Notice::Ended;
  }
}

}  // namespace serve::protocol
