// The host: accounts, sign-in, and one game per player.
//
// Threads: the host's own thread runs the accepting of connections, the
// database (accounts, sessions, device cookies, sign-in counts, the
// keeper's changes), the sign-ins' answers, the seats, the starting of
// games and the reaping of their processes; nothing else touches those,
// so no account data is ever touched from two threads. The players'
// connections and games run on the relay threads (see RelayThreads): each
// connection, from its first byte, is bound to one, and so is the game
// started for it, so keys and output never cross threads. What one side
// asks of the other is posted to the other's thread: a connection asks the
// host to check a session, sign in, seat it or let it go; the host tells a
// connection a notice, its game or its end, and tells a game to hang up or
// that its process has ended. A game's copy of its screen (ScreenKeeper),
// its recording and the look at its hall of fame live with it on its
// thread; a watcher's connection is on a relay thread of its own, and the
// game posts its output there, into the watcher's bounded queue, so that no
// watcher holds a game up. What a game sees added to its hall of fame, and
// the lobby's and the hall of fame's answers, are the host's thread's
// (the database). The table of connections (ConnectionLimits)
// is shared, under a lock of its own. Password hashes are worked out on a
// small pool of their own, so that a sign-in never holds up the host's
// thread.
//
// Seats: each player has at most one game. A second connection of the same
// player takes the game over: the first connection is told and closed, its
// game is hung up (the character is handed off as "QUIT"), and once that
// game has ended the new connection starts the game again, which goes on
// with the character. The launcher's lock on its folder is never broken,
// because two games of one player never run at once.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accounts.h"
#include "connection_limits.h"
#include "database.h"
#include "device_cookies.h"
#include "fame_screens.h"
#include "game_place.h"
#include "host_hall.h"
#include "origin_check.h"
#include "password.h"
#include "protocol.h"
#include "player_settings.h"
#include "rate_limit.h"
#include "recording_shelf.h"
#include "relay_threads.h"
#include "sandbox.h"
#include "sessions.h"
#include "sign_in_limits.h"
#include "watch_policy.h"
#include "web_forms.h"

namespace serve {

class Game;
class PlayConnection;
class Recording;
class WatchConnection;
struct FameSighting;

struct HostSettings {
  std::filesystem::path dataFolder;  // holds the database and players/
  std::filesystem::path launcher;    // zuvav
  std::string address = "127.0.0.1";
  unsigned short port = 8080;  // 0: any free port
  std::size_t maxGames = 200;
  std::size_t maxWatchers = 0;  // watchers on the whole host; 0: half as many as maxGames
  std::chrono::seconds idleTimeout{15 * 60};
  std::chrono::seconds hangUpGrace{10};  // then a game that has not ended is killed
  std::chrono::seconds headerTimeout{10};  // for a request's headers, then again for its body
  std::string publicOrigin;              // see OriginPolicy
  bool secureCookie = false;             // reached over TLS (through a proxy)
  std::string proxy;                     // the reverse proxy's address: its requests name their visitor
  int hashThreads = 2;
  std::size_t relayThreads = 0;  // 0: one per core
  password::Cost hashCost = password::interactiveCost();
  SandboxSupport sandbox;  // what the kernel offers the games' sandbox
  WatchPolicy watch = WatchPolicy::Players;  // who may see the others' games
  RecordingLimits recordings;               // kept per player
};

// Limits on what one connection may send.
inline constexpr std::size_t kMaxHeaderBytes = 8 * 1024;
inline constexpr std::size_t kMaxBodyBytes = 4 * 1024;
inline constexpr std::size_t kMaxMessageBytes = 4 * 1024;
inline constexpr std::size_t kMaxPendingKeys = 4 * 1024;
inline constexpr std::size_t kMaxPendingHashes = 32;
// Connections of one visitor (see visitor_address.h): in all, and not yet in a game.
inline constexpr std::size_t kMaxConnectionsPerVisitor = 64;
inline constexpr std::size_t kMaxWaitingPerVisitor = 16;
inline constexpr std::chrono::seconds kSessionLifetime{12 * 60 * 60};
inline constexpr std::string_view kCookieName = "vk_session";
inline constexpr std::chrono::seconds kDeviceCookieLifetime{365 * 24 * 60 * 60};
inline constexpr std::string_view kDeviceCookieName = "vk_device";
// How often the host looks whether the keeper has changed an account.
inline constexpr std::chrono::milliseconds kAccountsWatchInterval{500};

// What a form request answers: an HTTP status, a sentence for the page, and
// the Set-Cookie values there are.
struct Reply {
  int status = 200;
  std::string text;
  std::vector<std::string> cookies;
};
using Replier = std::function<void(Reply)>;

class Host {
 public:
  // The database is the data folder's, opened and checked (openDatabase).
  Host(HostSettings settings, Database& db);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Listens and answers SIGTERM and SIGINT; returns the port listened on.
  unsigned short start();
  // Runs the host's thread until the host has stopped.
  void run() { io_.run(); }
  // Hangs every game up, waits for their hand-offs, then ends the loop.
  void stop();

  // --- for the connections, from any thread ---
  // The host's thread, for what a connection asks of the host.
  boost::asio::io_context& io() { return io_; }
  const HostSettings& settings() const { return settings_; }
  const OriginPolicy& originPolicy() const { return origin_; }
  bool stopping() const { return stopping_; }

  // --- for the connections, on the host's thread ---
  // Each answers through `reply`, once; an error of the database or the
  // disk is answered with 500 and logged, never thrown.
  void signUp(const Form& form, const std::string& address, Replier reply);
  // `deviceCookie` is the browser's device cookie, or empty.
  void signIn(const Form& form, const std::string& address, std::string_view deviceCookie, Replier reply);
  // These two throw DatabaseError when the database cannot be read.
  void signOut(std::string_view token);
  // The account of a session's token, or nothing (also for a locked one).
  std::optional<Account> accountOf(std::string_view token);

  // A watcher's WebSocket is open: it follows the player's game, or is
  // told why not (no game, refused, too many watchers).
  void watch(const std::shared_ptr<WatchConnection>& watcher);
  // A game saw its player's hall of fame gain records.
  void fameSighted(const std::string& key, FameSighting sighting);
  bool refusesWatchers(const std::string& key);
  // Refusing sends the game's watchers away at once.
  void setRefusesWatchers(const std::string& key, bool refuses);
  // The games in progress, as JSON, made again at most once a second.
  std::string gamesJson();
  // A player's recordings (JSON, newest first), one of them, or its removal;
  // nothing (false) when there is no such player or recording.
  std::optional<std::string> recordingsJson(std::string_view player);
  std::optional<std::filesystem::path> recordingFile(std::string_view player, std::string_view file);
  bool removeRecording(std::string_view player, std::string_view file);
  // The hall of fame of every player, best first (JSON), and one record of
  // it with the character and its last screen.
  std::string scoresJson();
  std::optional<std::string> scoreJson(std::string_view id);
  WatchPolicy watchPolicy() const { return settings_.watch; }

  // A player's WebSocket is open: seat it.
  void join(const std::shared_ptr<PlayConnection>& connection);
  // It closed (or was closed): its game, if it still has one, is hung up.
  void leave(PlayConnection& connection);

  // Who holds the host's connections; shared so that a connection can
  // count itself out even after the host is gone.
  const std::shared_ptr<ConnectionLimits>& connectionLimits() const { return connectionLimits_; }
  std::size_t maxConnections() const { return settings_.maxGames * 2 + 64; }
  // Each watcher holds one of those connections as a game does, and never
  // gives way: they are bounded on the whole host so that, with every
  // seat taken, half the room for newcomers stays theirs.
  std::size_t maxWatchers() const {
    return settings_.maxWatchers != 0 ? settings_.maxWatchers : std::max<std::size_t>(1, settings_.maxGames / 2);
  }
  // A place for one more watcher on the host, held as long as the token
  // lives; nothing when every place is taken. From any thread.
  std::shared_ptr<void> watcherPlace();

 private:
  struct Seat {
    std::shared_ptr<Game> game;
    std::shared_ptr<PlayConnection> owner;  // the window the game is played in, if any
    std::filesystem::path folder;           // the game's folder
    std::optional<FileMark> townAtStart;    // see game_place.h
  };
  void accept();
  void admit(boost::asio::ip::tcp::socket socket);
  void watchChildren();
  void reapChildren();
  void startGameFor(const std::shared_ptr<PlayConnection>& connection, Seat& seat);
  std::unique_ptr<Recording> startRecording(const std::string& name, int columns, int rows);
  // The name of a player's folders for a name as typed, when there is such an account.
  std::optional<std::string> folderNameOf(std::string_view typedName);
  std::vector<HallEntry> hallEntries();
  void gameEnded(const std::string& key, Game& game, int status);
  void stopWhenEmpty();
  std::filesystem::path folderOf(const Account& account) const;
  // The keeper's changes: a removed or locked player's game, or one whose
  // password was reset, is hung up.
  void watchAccounts();
  void endGamesOfClosedAccounts();
  // A seated player's name as signed up (the key, once the game is gone).
  std::string nameOf(const std::string& key) const;
  Reply signedIn(const std::string& key, const std::string& name, std::string_view oldDeviceCookie);
  // Runs the hash work on the pool and the answer back on the host's thread.
  void offload(std::function<std::function<void()>()> work);

  HostSettings settings_;
  // Made before the host's loop and let go of after it, since work waiting
  // there may hold connections of theirs.
  RelayThreads relays_;
  boost::asio::io_context io_{1};
  OriginPolicy origin_;
  Database& db_;
  WallClock clock_;
  Accounts accounts_;
  Sessions sessions_;
  DeviceCookies devices_;
  SignInLimits signInLimits_;
  RateLimit signUpsPerAddress_;
  boost::asio::steady_timer accountsWatch_;
  // Each seated game's account as it was when the game started.
  struct Seated {
    std::string name;
    std::int64_t generation;
  };
  std::map<std::string, Seated, std::less<>> seated_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::signal_set stopSignals_;
  boost::asio::signal_set childSignals_;
  boost::asio::steady_timer stopTimer_;
  boost::asio::steady_timer acceptRetry_;
  boost::asio::thread_pool hashing_;
  std::size_t pendingHashes_ = 0;
  std::shared_ptr<ConnectionLimits> connectionLimits_;
  std::optional<boost::asio::ip::address> proxy_;
  std::map<std::string, Seat, std::less<>> seats_;  // by name key
  std::shared_ptr<std::atomic<std::size_t>> watchers_ = std::make_shared<std::atomic<std::size_t>>(0);
  PlayerSettings playerSettings_;
  FameScreens fameScreens_;
  HostHall hall_;
  std::string lobby_;  // the lobby as last made, and when
  std::int64_t lobbyMadeAt_ = 0;
  std::atomic<bool> stopping_ = false;
};

}  // namespace serve
