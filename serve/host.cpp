// Accounts, sign-in and the players' seats.
#include "host.h"

#include <boost/asio/post.hpp>
#include <csignal>
#include <sys/wait.h>

#include "data_folder.h"
#include "game.h"
#include "http_connection.h"
#include "log.h"
#include "new_account.h"
#include "play_connection.h"
#include "player_name.h"
#include "visitor_address.h"

namespace serve {

namespace asio = boost::asio;
using asio::ip::tcp;
using protocol::Notice;

namespace {

constexpr std::size_t kMaxSessions = 100000;
constexpr std::chrono::milliseconds kLastWordsTime{300};

// Null means the field was not sent at all; a field sent empty gives a pointer to an empty string.
// The pointer is into the form and lasts no longer than it.
const std::string* field(const Form& form, std::string_view name) {
  const auto found = form.find(name);
  return found == form.end() ? nullptr : &found->second;
}

Reply refused(int status, std::string text) { return {status, std::move(text), {}}; }

// A request's step whose database or disk may fail: the failure becomes a
// 500 answer and a line in the log, never an end of the host.
void answerSafely(const Replier& reply, std::string_view what, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& error) {
    logLine(std::string(what) + " failed: " + error.what());
    reply(refused(500, "The host could not do that just now; its log tells why."));
  }
}

// Turns a wait status into words for the log: a raw status of 9 gives "stopped by signal 9", and
// 256 gives "exit status 1".
std::string endingOf(int status) {
  if (WIFSIGNALED(status)) return "stopped by signal " + std::to_string(WTERMSIG(status));
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

// Seats, limits and accounts are worked on in handlers of io_; the connections' sockets live on
// the relay threads and the password hashes on a pool of at least one thread, even when the
// settings ask for none.
Host::Host(HostSettings settings, Database& db)
    : settings_(std::move(settings)),
      relays_(settings_.relayThreads),
      db_(db),
      clock_(systemClock()),
      accounts_(db),
      sessions_(db, clock_, kSessionLifetime, kMaxSessions),
      devices_(db, clock_, kDeviceCookieLifetime, kTriesPerDevice),
      signInLimits_(db, clock_),
      signUpsPerAddress_(db, clock_, "sign-up address", kSignUpsPerAddress),
      accountsWatch_(io_),
      acceptor_(io_),
      stopSignals_(io_, SIGTERM, SIGINT),
      childSignals_(io_, SIGCHLD),
      stopTimer_(io_),
      acceptRetry_(io_),
      hashing_(static_cast<std::size_t>(std::max(1, settings_.hashThreads))),
      connectionLimits_(ConnectionLimits::make({maxConnections(), kMaxConnectionsPerVisitor, kMaxWaitingPerVisitor})),
      playerSettings_(db),
      fameScreens_(db),
      hall_(settings_.dataFolder / kPlayersFolder) {
  origin_.publicOrigin = settings_.publicOrigin;
  // Kept in the same unmapped form that admit() gives a peer's address, so that the two can be
  // compared. A malformed address in the settings throws here, before anything listens.
  if (!settings_.proxy.empty()) proxy_ = unmapped(asio::ip::make_address(settings_.proxy));
}

// Hash work still under way posts its follow-up to io_, so the pool is waited for while the
// members are all still there.
Host::~Host() {
  hashing_.join();
  relays_.stop();
}

unsigned short Host::start() {
  // Writing to a connection the other side has closed then returns an error instead of ending the
  // whole host.
  std::signal(SIGPIPE, SIG_IGN);
  const tcp::endpoint endpoint(asio::ip::make_address(settings_.address), settings_.port);
  acceptor_.open(endpoint.protocol());
  // Lets a restarted host bind its port again while connections of the last run linger in the
  // system. It has to be set before bind().
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  origin_.loopbackOnly = endpoint.address().is_loopback();
  // Asked of the socket rather than the settings: with port 0 the system picks one, and this is
  // where its choice is learnt.
  origin_.port = acceptor_.local_endpoint().port();
  // Made before any sign-in, so that the first unknown name takes as long as the rest.
  password::decoyHash(settings_.hashCost);

  stopSignals_.async_wait([this](boost::system::error_code error, int) {
    if (!error) stop();
  });
  watchChildren();
  // The answer is not used here; the first one acted on is the one endGamesOfClosedAccounts()
  // gets.
  db_.changedElsewhere();
  watchAccounts();
  accept();
  logLine("listening on " + settings_.address + " port " + std::to_string(origin_.port) + ", at most " +
          std::to_string(settings_.maxGames) + " games, " + std::to_string(accounts_.size()) + " accounts, " +
          std::to_string(relays_.size()) + " relay threads");
  return origin_.port;
}

// Keeps one accept outstanding and renews it from its own handler. The handler runs on io_, while
// the accepted socket is already bound to the relay thread picked by relays_.next().
void Host::accept() {
  acceptor_.async_accept(relays_.next(), [this](boost::system::error_code error, tcp::socket socket) {
    // stop() has closed the acceptor: without a new accept() the chain ends here.
    if (!acceptor_.is_open()) return;
    if (error) {
      // Out of descriptors, say: try again shortly rather than spin.
      acceptRetry_.expires_after(std::chrono::milliseconds(100));
      acceptRetry_.async_wait([this](boost::system::error_code waited) {
        if (!waited && !stopping_) accept();
      });
      return;
    }
    admit(std::move(socket));
    accept();
  });
}

// A new connection takes its place among its visitor's (see
// ConnectionLimits), or closes at once.
void Host::admit(tcp::socket socket) {
  boost::system::error_code error;
  const tcp::endpoint peer = socket.remote_endpoint(error);
  if (error) return;  // gone already
  // Both sides are unmapped, so the proxy is recognised whether it comes in as plain IPv4 or as
  // IPv4 inside an IPv6 address.
  const bool fromProxy = proxy_ && unmapped(peer.address()) == *proxy_;
  const auto connection = std::make_shared<HttpConnection>(*this, std::move(socket), peer.address(), fromProxy);
  // The proxy's own address is not used as the visitor's key, since all the visitors behind it
  // share that address.
  std::optional<ConnectionLimits::Place> place =
      connectionLimits_->admit(fromProxy ? std::string() : visitorKey(peer.address()), connection->giveWayCall());
  if (place) connection->start(std::move(*place));
}

// A wait on the signal set serves one signal only, so it is renewed after each reaping, until
// stopWhenEmpty() cancels it.
void Host::watchChildren() {
  childSignals_.async_wait([this](boost::system::error_code error, int) {
    if (error) return;
    reapChildren();
    watchChildren();
  });
}

void Host::reapChildren() {
  int status = 0;
  pid_t pid = 0;
  // Several children that end close together may raise a single SIGCHLD, so statuses are collected
  // until none is left. WNOHANG makes waitpid return at once while other games still run, instead
  // of holding up the host's thread.
  while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
    for (auto& [key, seat] : seats_) {
      if (seat.game && seat.game->pid() == pid) {
        const std::string player = key;  // the seat may go while its game is seen off
        const std::shared_ptr<Game> game = seat.game;
        gameEnded(player, *game, status);
        // The loop must not go on: gameEnded() may have erased this seat, and with it the entry
        // the iteration stands on.
        break;
      }
    }
  }
  stopWhenEmpty();
}

// Begins an orderly end: no new connections, each owner told, each game hung up. The host goes on
// running until reapChildren() has seen the last game off. The flag is set first, so that join()
// refuses newcomers and gameEnded() starts nothing again.
void Host::stop() {
  if (stopping_) return;
  stopping_ = true;
  logLine("stopping: hanging up " + std::to_string(seats_.size()) + " games");
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  acceptRetry_.cancel();
  accountsWatch_.cancel();
  // The keys are copied and each seat is looked up anew, because a seat may go while its owner or
  // game is being dealt with; an iterator into seats_ would not survive that.
  std::vector<std::string> keys;
  for (const auto& [key, seat] : seats_) keys.push_back(key);
  for (const std::string& key : keys) {
    const auto found = seats_.find(key);
    if (found == seats_.end()) continue;
    // Held by a copy, so the game can still be hung up if its seat goes during finish().
    const std::shared_ptr<Game> game = found->second.game;
    if (const auto owner = found->second.owner) owner->finish(Notice::Stopping);
    if (game) game->hangUp();
  }
  stopWhenEmpty();
}

// Called wherever a seat may have gone; it acts only once the host is stopping and the last seat
// is empty. SIGCHLD is watched until then, because it is the ended games that empty the seats.
void Host::stopWhenEmpty() {
  if (!stopping_ || !seats_.empty()) return;
  stopSignals_.cancel();
  childSignals_.cancel();
  // A moment for the last notices and closings to go out.
  stopTimer_.expires_after(kLastWordsTime);
  stopTimer_.async_wait([this](boost::system::error_code) {
    logLine("stopped: every game has ended");
    io_.stop();
  });
}

// --- Accounts ---

void Host::offload(std::function<std::function<void()>()> work) {
  ++pendingHashes_;
  asio::post(hashing_, [this, work = std::move(work)] {
    std::function<void()> then = work();
    asio::post(io_, [this, then = std::move(then)] {
      --pendingHashes_;
      then();
    });
  });
}

// Refuses in order of cost: the form, the name's and password's rules, the address's allowance,
// the name being taken, and last the queue of hashes. What passes is hashed on the pool, and the
// account is made back on io_.
void Host::signUp(const Form& form, const std::string& address, Replier reply) {
  const std::string* name = field(form, "name");
  const std::string* secret = field(form, "password");
  if (name == nullptr || secret == nullptr) return reply(refused(400, "A name and a password, please."));
  const std::optional<PlayerName> checked = checkPlayerName(*name);
  if (!checked) {
    return reply(refused(400, "That name cannot be used: 1 to 20 letters, digits, blanks or signs (but no slash, "
                              "backslash, double quote or question mark), not starting with a dot."));
  }
  if (!acceptablePassword(*secret)) {
    return reply(refused(400, "The password needs 8 to 128 characters, none of them control characters."));
  }
  answerSafely(reply, "a sign-up", [&] {
    // Only what would make an account (or tell whether a name is taken) counts.
    if (!signUpsPerAddress_.take(address)) {
      return reply(refused(429, "Too many new accounts from your address; try again later."));
    }
    if (accounts_.find(checked->key)) return reply(refused(409, "That name is taken."));
    if (pendingHashes_ >= kMaxPendingHashes) return reply(refused(503, "The host is busy; try again in a moment."));
    // The form and its strings belong to the request, so the work takes copies; it runs after
    // signUp() has returned.
    offload([this, player = *checked, secret = *secret, address, reply]() -> std::function<void()> {
      std::string hash;
      // Nothing in offload() would catch an exception on the pool's thread. The hash is left empty
      // instead, and the follow-up answers 503 for it.
      try {
        hash = password::hash(secret, settings_.hashCost);
      } catch (const std::exception&) {
      }
      return [this, player, hash, address, reply] {
        if (hash.empty()) return reply(refused(503, "The host is busy; try again in a moment."));
        NewAccount made = NewAccount::Taken;
        try {
          made = makeAccount(db_, settings_.dataFolder, player, hash, clock_());
        } catch (const std::exception& error) {
          logLine(std::string("sign-up failed: ") + error.what());
          return reply(refused(500, "The account could not be saved; the host's log tells why."));
        }
        // The earlier look at the name was made before the hash was worked out. Two sign-ups for
        // one name can both pass it, and the second to get here is told so.
        if (made == NewAccount::Taken) return reply(refused(409, "That name is taken."));
        logLine("new account " + player.display + " from " + address);
        // The account exists by now. Only the session and cookies can still fail, and the outer
        // answerSafely() returned long ago, so this step needs its own.
        answerSafely(reply, "a session for a new account", [&] { reply(signedIn(player.key, player.display, {})); });
      };
    });
  });
}

// Opens a session and issues a device cookie in place of the old one handed in. Either may throw,
// so callers wrap it in answerSafely().
Reply Host::signedIn(const std::string& key, const std::string& name, std::string_view oldDeviceCookie) {
  const std::string session = sessions_.open(key);
  const std::string device = devices_.issue(key, oldDeviceCookie);
  return {200, name,
          {sessionCookie(kCookieName, session, kSessionLifetime.count(), settings_.secureCookie),
           deviceCookie(kDeviceCookieName, device, kDeviceCookieLifetime.count(), settings_.secureCookie)}};
}

// A browser with a device cookie of the name is counted against its cookie
// alone; any other against the address and the name. Each attempt is
// counted before its hash is worked out, so that attempts in flight count
// too, and given back when the password was right.
void Host::signIn(const Form& form, const std::string& address, std::string_view deviceCookie, Replier reply) {
  const std::string* name = field(form, "name");
  const std::string* secret = field(form, "password");
  if (name == nullptr || secret == nullptr) return reply(refused(400, "A name and a password, please."));
  // Checked before any attempt is counted, so a busy host costs the visitor nothing.
  if (pendingHashes_ >= kMaxPendingHashes) return reply(refused(503, "The host is busy; try again in a moment."));
  const std::optional<PlayerName> checked = checkSignInName(*name);
  // A name that breaks the rules leaves no key: the attempt still counts against the address, and
  // gets the same 401 as a wrong password.
  const std::optional<std::string> key = checked ? std::optional(checked->key) : std::nullopt;
  answerSafely(reply, "a sign-in", [&] {
    const bool trusted = key && devices_.take(deviceCookie, *key);
    if (!trusted && !signInLimits_.take(address, key)) {
      logLine("sign-in refused for too many attempts from " + address);
      return reply(refused(429, "Too many sign-in attempts; try again in a few minutes."));
    }
    // An overlong password is turned away before it can occupy a hashing thread, but after the
    // attempt was counted.
    if (!key || secret->size() > kMaxPasswordLength) return reply(refused(401, "Wrong name or password."));
    const std::optional<Account> account = accounts_.find(*key);
    // An unknown name is checked against the decoy, so it takes as long as a known one.
    const std::string hash = account ? account->hash : password::decoyHash(settings_.hashCost);
    // deviceCookie is only a view into the request, so it is copied into a string that lives until
    // the answer.
    offload([this, key = *key, hash, secret = *secret, address, trusted, device = std::string(deviceCookie),
             reply]() -> std::function<void()> {
      const bool right = password::matches(hash, secret);
      return [this, key, hash, right, address, trusted, device, reply] {
        answerSafely(reply, "a sign-in", [&] {
          // A password set by the keeper meanwhile makes the old one wrong.
          const std::optional<Account> found = accounts_.find(key);
          // Comparing the hashes also covers the decoy: if the name was unknown at first and has
          // been signed up since, the account's hash differs from the one that was checked.
          if (!right || !found || found->hash != hash) {
            logLine("sign-in failed from " + address);
            return reply(refused(401, "Wrong name or password."));
          }
          if (!trusted) signInLimits_.succeeded(address, key);
          // The lock is mentioned only to someone who gave the right password; others get the
          // plain 401.
          if (found->locked) {
            logLine("sign-in of the locked account " + found->name + " refused from " + address);
            return reply(refused(403, "This account is locked; ask the host's keeper."));
          }
          // Made before the log line, so a session that cannot be saved leads to the 500 answer
          // and is not logged as a sign-in.
          Reply answer = signedIn(key, found->name, device);
          logLine("sign-in " + found->name + " from " + address + (trusted ? " (a known browser)" : ""));
          reply(std::move(answer));
        });
      };
    });
  });
}

void Host::signOut(std::string_view token) { sessions_.close(token); }

// Empty when the session does not hold or when its account has gone since.
std::optional<Account> Host::accountOf(std::string_view token) {
  const std::optional<std::string> key = sessions_.check(token);
  return key ? accounts_.find(*key) : std::nullopt;
}

// --- The keeper's changes ---

std::string Host::nameOf(const std::string& key) const {
  const auto found = seated_.find(key);
  return found != seated_.end() ? found->second.name : key;
}

void Host::watchAccounts() {
  accountsWatch_.expires_after(kAccountsWatchInterval);
  accountsWatch_.async_wait([this](boost::system::error_code error) {
    // stop() cancels the timer, which arrives here as an error and ends the round.
    if (error || stopping_) return;
    endGamesOfClosedAccounts();
    watchAccounts();
  });
}

// Only when another process has written to the database (the keeper's
// commands, an ssh sign-in) are the seated players' accounts read again.
void Host::endGamesOfClosedAccounts() {
  // Done on every round, before the early return below, so names of players who have left do not
  // pile up.
  std::erase_if(seated_, [this](const auto& entry) { return !seats_.contains(entry.first); });
  std::vector<std::string> closed;
  try {
    if (!db_.changedElsewhere()) return;
    for (const auto& [key, seat] : seats_) {
      const std::optional<Account> account = accounts_.find(key);
      const auto started = seated_.find(key);
      // The generation is compared with the one noted at the game's start, so an account that is
      // there and unlocked but has moved on since also closes its game. Without a noted start only
      // the first two reasons count.
      if (!account || account->locked || (started != seated_.end() && started->second.generation != account->generation)) {
        closed.push_back(key);
      }
    }
  } catch (const std::exception& error) {
    logLine(std::string("the accounts could not be read again: ") + error.what());
    return;
  }
  // Kept apart from the search above, since ending a game may take its seat out of seats_ while
  // that loop would still be walking it.
  for (const std::string& key : closed) {
    const auto found = seats_.find(key);
    if (found == seats_.end()) continue;
    logLine("the keeper closed the account of " + nameOf(key) + ": its game is hung up");
    const std::shared_ptr<Game> game = found->second.game;
    if (const auto owner = found->second.owner) owner->finish(Notice::Closed);
    if (game) game->hangUp();
  }
}

// --- Seats ---

void Host::join(const std::shared_ptr<PlayConnection>& connection) {
  // Gives the connection its player's one seat. A new player takes a free seat and starts at once;
  // a second window takes the seat over and may first have to wait for the old game to end.
  if (stopping_) return connection->finish(Notice::Stopping);
  const auto found = seats_.find(connection->playerKey());
  if (found == seats_.end()) {
    // Seats are counted, not running games, and only for a player without one: with maxGames at 50
    // and 50 seats taken, a 51st player is refused, while a seated player's new window is not.
    if (seats_.size() >= settings_.maxGames) {
      logLine("host full: refused a game from " + connection->address());
      return connection->finish(Notice::Full);
    }
    Seat& seat = seats_[connection->playerKey()];
    seat.owner = connection;
    return startGameFor(connection, seat);
  }
  Seat& seat = found->second;
  const std::shared_ptr<PlayConnection> previous = seat.owner;
  // Set before the old window is finished, so that when it calls leave() it finds itself no longer
  // the owner and touches neither seat nor game.
  seat.owner = connection;
  if (previous) previous->finish(Notice::TakenOver);
  if (seat.game && !seat.game->hasEnded()) {
    // The new window waits for the old game's hand-off, then starts afresh.
    seat.game->hangUp();
    connection->notice(Notice::Waiting);
    return;
  }
  startGameFor(connection, seat);
}

void Host::leave(PlayConnection& connection) {
  const auto found = seats_.find(connection.playerKey());
  if (found == seats_.end()) return;
  Seat& seat = found->second;
  if (seat.owner.get() != &connection) return;  // taken over: the game is the new window's
  seat.owner.reset();
  // The seat stays, without an owner, until the launcher has been reaped, and so still counts
  // against maxGames. If the player returns meanwhile, join() finds it and waits for the old game.
  if (seat.game && !seat.game->hasEnded()) {
    seat.game->hangUp();
  } else {
    seats_.erase(found);
    stopWhenEmpty();
  }
}

std::filesystem::path Host::folderOf(const Account& account) const {
  return playerFolder(settings_.dataFolder, account.name);
}

// Fills the seat with a fresh game for this connection. The account is read again, as it may have
// been locked or removed since sign-in. When no game comes of it, the seat is left without one and
// the connection is finished with the reason.
void Host::startGameFor(const std::shared_ptr<PlayConnection>& connection, Seat& seat) {
  std::optional<Account> account;
  StartedGame started;
  GameSetup setup;
  try {
    account = accounts_.find(connection->playerKey());
    if (!account || account->locked) {
      logLine("no game for " + connection->playerKey() + ": the account is gone or locked");
      seat.game.reset();
      connection->finish(Notice::Closed);
      return;
    }
    const auto [columns, rows] = connection->size();
    setup.columns = columns;
    setup.rows = rows;
    setup.folder = folderOf(*account);
    seat.folder = setup.folder;
    // Taken before the launcher runs, so that a mark the new game makes differs from it in
    // placeOf().
    seat.townAtStart = townMark(setup.folder);
    started = startGame({settings_.launcher, setup.folder, columns, rows, settings_.sandbox,
                         sharedProcessBudget(settings_.maxGames)});
  } catch (const std::exception& error) {
    logLine(std::string("a game could not be started: ") + error.what());
    seat.game.reset();
    connection->finish(Notice::Failed);
    return;
  }
  setup.started = started;
  setup.hangUpGrace = settings_.hangUpGrace;
  setup.recording = startRecording(account->name, setup.columns, setup.rows);
  // Runs on the game's thread, so it only passes the sighting on to io_. It holds the player's
  // key, not the seat or the connection, which may be gone by then.
  setup.recordsSeen = [this, key = connection->playerKey()](FameSighting sighting) {
    asio::post(io_, [this, key, sighting = std::move(sighting)]() mutable { fameSighted(key, std::move(sighting)); });
  };
  // The game gets its connection's executor, so both run on the same relay thread. The setup is
  // moved away here; what is needed afterwards comes from the account.
  seat.game = std::make_shared<Game>(connection->executor(), std::move(setup));
  connection->attach(seat.game);
  seated_[connection->playerKey()] = {account->name, account->generation};
  logLine("game started for " + account->name);
}

// A recording that cannot be made is logged, and the game goes on without one.
std::unique_ptr<Recording> Host::startRecording(const std::string& name, int columns, int rows) {
  try {
    RecordingShelf shelf(settings_.dataFolder, name, settings_.recordings);
    // Two clocks go in: the host's own for the recording's date, and the steady one, which does
    // not jump when the system's time is set.
    const std::int64_t now = clock_();
    const RecordingShelf::Room room = shelf.makeRoom(now);
    return std::make_unique<Recording>(room.file, columns, rows, now, std::chrono::steady_clock::now(), room.bytes);
  } catch (const std::exception& error) {
    logLine("the game of " + name + " is not recorded: " + error.what());
    return nullptr;
  }
}

// Sees an ended game off. The seat then gets a new game if a window is waiting in it, or else the
// owner is told how the game ended and the seat is given up. The seat must exist: reapChildren()
// has just found the game in it.
void Host::gameEnded(const std::string& key, Game& game, int status) {
  const bool hungUp = game.hungUp();
  game.ended(status);
  const auto found = seats_.find(key);
  Seat& seat = found->second;
  const std::shared_ptr<PlayConnection> owner = seat.owner;
  seat.game.reset();
  logLine("game ended for " + nameOf(key) + " (" + endingOf(status) +
          (hungUp ? ", hung up)" : ")"));
  if (owner && hungUp && !stopping_) return startGameFor(owner, seat);  // a take-over's turn
  // While the host is stopping, a hung-up game with an owner also comes here instead of starting
  // again.
  if (owner) owner->finish(protocol::endingNotice(status));
  // Looked up afresh because the owner may have left during finish(), taking the seat along; a
  // seat that holds a game again is kept.
  const auto again = seats_.find(key);
  if (again != seats_.end() && !again->second.game) seats_.erase(again);
}

}  // namespace serve
