// Where players meet, on the host's thread: watching a game, the lobby of
// games in progress, the players' recordings, the hall of fame of the whole
// host, and the setting that refuses watchers. Every answer in JSON goes
// through json_text.h.
#include <boost/asio/post.hpp>

#include "console/number_text.h"
#include "game.h"
#include "host.h"
#include "json_text.h"
#include "log.h"
#include "player_name.h"
#include "watch_connection.h"

namespace serve {

using protocol::Notice;

namespace {

// Each row ends with a newline, the last one too: the rows "ab" and "c" become "ab\nc\n".
std::string joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

// Only the opening field of an object passes first as true; the others bring their own leading
// comma.
void field(std::string& out, std::string_view name, std::string_view text, bool first = false) {
  if (!first) out += ",";
  appendJsonString(out, name);
  out += ":";
  appendJsonString(out, text);
}

// It has no way to leave out the comma, so it cannot open an object: a field must already stand
// before it. The value is written bare, as a JSON number.
void number(std::string& out, std::string_view name, std::int64_t value) {
  out += ",";
  appendJsonString(out, name);
  out += ":" + std::to_string(value);
}

void flag(std::string& out, std::string_view name, bool value) {
  out += ",";
  appendJsonString(out, name);
  out += value ? ":true" : ":false";
}

// The character's numbers go out as JSON strings, in the form console::fileForm gives them, and
// not through number(). The first field brings a comma, so the caller has to have written one
// before.
void recordFields(std::string& out, const game::Record& r) {
  field(out, "name", r.name);
  field(out, "class", r.className);
  field(out, "level", console::fileForm(r.level));
  field(out, "rank", r.rank);
  field(out, "experience", console::fileForm(r.experience));
  field(out, "gold", console::fileForm(r.gold));
  field(out, "date", r.date);
  field(out, "fate", r.fate);
}

}  // namespace

// --- Watching ---

std::shared_ptr<void> Host::watcherPlace() {
  // Connections ask from several threads, so the count is raised by compare and exchange. When
  // that fails, it loads the present count into now and the bound is checked again. With a limit
  // of 100 and 99 taken, two threads may both read 99, but one writes 100 and the other then sees
  // 100 and gets nothing.
  std::size_t now = watchers_->load();
  do {
    if (now >= maxWatchers()) return nullptr;
  } while (!watchers_->compare_exchange_weak(now, now + 1));
  // The count is shared, so that a watcher can give its place back after the host is gone.
  struct Place {
    // The count was already raised by the loop above; this object only gives it back. Copying is
    // forbidden, so that one place is given back exactly once.
    explicit Place(std::shared_ptr<std::atomic<std::size_t>> count) : count_(std::move(count)) {}
    ~Place() { --*count_; }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    std::shared_ptr<std::atomic<std::size_t>> count_;
  };
  // The pointer to void still runs Place's destructor, when its last holder lets it go.
  return std::make_shared<Place>(watchers_);
}

void Host::watch(const std::shared_ptr<WatchConnection>& watcher) {
  try {
    const auto found = seats_.find(watcher->playerKey());
    // A seat may stand without a game, so both cases end as a null pointer here. The copy holds
    // the game for the rest of the call.
    const std::shared_ptr<Game> game = found == seats_.end() ? nullptr : found->second.game;
    if (!game || game->hasEnded() || game->hungUp()) return watcher->finish(Notice::NoGame);
    // Players may watch their own game even while they refuse the others.
    if (watcher->viewerKey() != watcher->playerKey() && playerSettings_.refusesWatchers(watcher->playerKey())) {
      return watcher->finish(Notice::Refused);
    }
    game->addWatcher(watcher);
  } catch (const std::exception& error) {
    logLine(std::string("a watcher could not be seated: ") + error.what());
    watcher->finish(Notice::Failed);
  }
}

bool Host::refusesWatchers(const std::string& key) { return playerSettings_.refusesWatchers(key); }

void Host::setRefusesWatchers(const std::string& key, bool refuses) {
  // The setting is stored first: if that throws, nobody is sent away. Once it is stored, watch()
  // turns newcomers down on this same thread, so none can slip in between the two steps. Lifting
  // the refusal touches no watcher.
  playerSettings_.setRefusesWatchers(key, refuses);
  const auto found = seats_.find(key);
  if (refuses && found != seats_.end() && found->second.game) found->second.game->sendWatchersAway(Notice::Refused);
}

// --- The lobby ---

std::string Host::gamesJson() {
  const std::int64_t now = clock_();
  // Within the same second of the clock the text is handed out again, so a change may show up to a
  // second late. A lobby once made is never empty, since even without games it holds the empty
  // list; empty means not made yet.
  if (lobbyMadeAt_ == now && !lobby_.empty()) return lobby_;
  // Idle time is measured on the steady clock, as lastKey() is, so setting the system's time does
  // not disturb it.
  const auto steadyNow = std::chrono::steady_clock::now();
  std::string out = "{\"games\":[";
  bool first = true;
  for (const auto& [key, seat] : seats_) {
    // The same test as in watch(), so the lobby does not list a game that would be answered with
    // NoGame.
    if (!seat.game || seat.game->hasEnded() || seat.game->hungUp()) continue;
    const GamePlace place = placeOf(seat.game->pid(), seat.folder, seat.townAtStart);
    if (!first) out += ",";
    first = false;
    out += "{";
    field(out, "player", nameOf(key), true);
    field(out, "place", place.place);
    field(out, "character", place.character.value_or(""));
    field(out, "class", place.className.value_or(""));
    field(out, "level", place.level ? console::fileForm(*place.level) : "");
    number(out, "idleSeconds",
           std::chrono::duration_cast<std::chrono::seconds>(steadyNow - seat.game->lastKey()).count());
    number(out, "watchers", seat.game->watcherCount());
    flag(out, "takesWatchers", !playerSettings_.refusesWatchers(key));
    out += "}";
  }
  out += "]}";
  // Kept only once the whole text is made: an exception on the way leaves the former lobby and its
  // time as they were.
  lobby_ = out;
  lobbyMadeAt_ = now;
  return out;
}

// --- Recordings ---

std::optional<std::string> Host::folderNameOf(std::string_view typedName) {
  // The typed name serves only to find the account. The folder's name is the one the account was
  // signed up with, so a name typed in other capitals still leads to the same folder.
  const std::optional<PlayerName> checked = checkSignInName(typedName);
  if (!checked) return std::nullopt;
  const std::optional<Account> account = accounts_.find(checked->key);
  if (!account) return std::nullopt;
  return account->name;
}

std::optional<std::string> Host::recordingsJson(std::string_view player) {
  const std::optional<std::string> name = folderNameOf(player);
  if (!name) return std::nullopt;
  std::string out = "{";
  field(out, "player", *name, true);
  out += ",\"recordings\":[";
  bool first = true;
  const std::vector<RecordingEntry> entries = RecordingShelf(settings_.dataFolder, *name, settings_.recordings).list();
  // Walked from the back, because the answer is newest first.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (!first) out += ",";
    first = false;
    out += "{";
    field(out, "file", it->file, true);
    number(out, "bytes", static_cast<std::int64_t>(it->bytes));
    number(out, "modified", it->modified);
    out += "}";
  }
  out += "]}";
  return out;
}

std::optional<std::filesystem::path> Host::recordingFile(std::string_view player, std::string_view file) {
  const std::optional<std::string> name = folderNameOf(player);
  if (!name) return std::nullopt;
  return RecordingShelf(settings_.dataFolder, *name, settings_.recordings).find(file);
}

bool Host::removeRecording(std::string_view player, std::string_view file) {
  const std::optional<std::string> name = folderNameOf(player);
  // Without an account the shelf is not asked at all. An unknown player and an unknown recording
  // both give false, and only a real removal is logged.
  if (!name || !RecordingShelf(settings_.dataFolder, *name, settings_.recordings).remove(file)) return false;
  logLine("the recording " + std::string(file) + " of " + *name + " was removed by its player");
  return true;
}

// --- The hall of fame ---

std::vector<HallEntry> Host::hallEntries() {
  std::vector<std::pair<std::string, std::string>> players;
  for (const Account& account : accounts_.all()) players.emplace_back(nameKey(account.name), account.name);
  return hall_.all(players);
}

std::string Host::scoresJson() {
  std::string out = "{\"records\":[";
  std::size_t place = 0;
  for (const HallEntry& entry : hallEntries()) {
    out += place == 0 ? "{" : ",{";
    field(out, "id", entry.id, true);
    // The place is raised here, after the line above has used 0 to tell the first record. Records
    // that rank equal still get places of their own, such as 4 and 5.
    number(out, "place", static_cast<std::int64_t>(++place));
    field(out, "player", entry.player);
    recordFields(out, entry.record);
    out += "}";
  }
  out += "]}";
  return out;
}

std::optional<std::string> Host::scoreJson(std::string_view id) {
  const std::vector<HallEntry> entries = hallEntries();
  // An id is a hash and cannot be turned back into a player and a line, so the whole sorted list
  // is searched. That also gives the place: index 0 is place 1, as in scoresJson().
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const HallEntry& entry = entries[i];
    if (entry.id != id) continue;
    const game::Record& r = entry.record;
    std::string out = "{";
    field(out, "id", entry.id, true);
    number(out, "place", static_cast<std::int64_t>(i + 1));
    field(out, "player", entry.player);
    recordFields(out, r);
    flag(out, "detailed", r.detailed);
    if (r.detailed) {
      field(out, "weapon", r.weapon);
      field(out, "weaponAttack", console::fileForm(r.weaponAttack));
      field(out, "strength", console::fileForm(r.strength));
      field(out, "intelligence", console::fileForm(r.intelligence));
      field(out, "agility", console::fileForm(r.agility));
      field(out, "luck", console::fileForm(r.luck));
    }
    // Screens are found by key and line, not by id, so identical lines of one player share one
    // screen. A record without a kept screen simply lacks these three fields.
    if (const std::optional<FameScreen> screen = fameScreens_.find(entry.key, entry.line)) {
      field(out, "screen", screen->screen);
      field(out, "recording", screen->recording);
      number(out, "atMilliseconds", static_cast<std::int64_t>(screen->seconds * 1000));
    }
    out += "}";
    return out;
  }
  return std::nullopt;
}

void Host::fameSighted(const std::string& key, FameSighting sighting) {
  // Nobody waits for an answer here, so a failure is only logged; thrown further, it would leave
  // the handler and come out of the host's loop.
  try {
    for (const std::string& line : sighting.lines) {
      // Records gained in one sighting all get the same screen, recording and moment.
      fameScreens_.keep(key, line, {joined(sighting.screen), sighting.recording, sighting.seconds, clock_()});
    }
  } catch (const std::exception& error) {
    logLine(std::string("the hall of fame's screen could not be kept: ") + error.what());
  }
}

}  // namespace serve
