// The table of who holds the host's connections.
#include "connection_limits.h"

namespace serve {

// Keeps count of open connections and picks which one closes when a new one needs room. A
// connection enters through admit, may change its visitor through claim, may move from waiting_ to
// inGame_ through enterGame, and is counted out by leave when its Place goes. An id is in at most
// one of the two maps, and visitors_ and holders_ are kept in step with them under lock_. A
// connection chosen to give way leaves the table first; its callback is carried out in a Told and
// called once the lock is released.
ConnectionLimits::Place::Place(Place&& other) noexcept : table_(std::move(other.table_)), id_(other.id_) {
  other.table_.reset();
}

ConnectionLimits::Place& ConnectionLimits::Place::operator=(Place&& other) noexcept {
  if (this != &other) {
    // The place held until now is counted out before the new one is taken over.
    release();
    table_ = std::move(other.table_);
    id_ = other.id_;
    other.table_.reset();
  }
  return *this;
}

ConnectionLimits::Place::~Place() { release(); }

void ConnectionLimits::Place::release() {
  if (table_) table_->leave(id_);
  // An empty table_ marks a place with nothing to count out, so a second release or a moved-from
  // Place does nothing.
  table_.reset();
}

bool ConnectionLimits::Place::claimVisitor(const std::string& key) { return table_ && table_->claim(id_, key); }

bool ConnectionLimits::Place::enterGame() { return table_ && table_->enterGame(id_); }

// The constructor is private, which std::make_shared cannot reach. The table must be owned by a
// shared_ptr because admit calls shared_from_this.
std::shared_ptr<ConnectionLimits> ConnectionLimits::make(ConnectionCaps caps) {
  return std::shared_ptr<ConnectionLimits>(new ConnectionLimits(caps));
}

std::optional<ConnectionLimits::Place> ConnectionLimits::admit(const std::string& key, std::function<void()> giveWay) {
  Told told;
  std::uint64_t id = 0;
  {
    const std::lock_guard hold(lock_);
    if (!makeRoomFor(key, 0, told)) return std::nullopt;
    // If the visitor already gave up a connection, the new one takes its place and the total does
    // not grow, so nobody else has to give way.
    if (!told && waiting_.size() + inGame_.size() >= caps_.total) {
      if (holders_.empty()) return std::nullopt;  // every connection is a game
      // The first holder has the most waiting connections, ties going to the lower id: of (3, id
      // 5), (3, id 2) and (1, id 1), id 2 gives way.
      told = this->giveWay(holders_.begin()->second);
    }
    id = ++lastId_;
    waiting_.emplace(id, Waiting{key, std::move(giveWay)});
    countIn(key, id, true);
  }
  if (told) told();
  return Place(shared_from_this(), id);
}

std::size_t ConnectionLimits::open() const {
  const std::lock_guard hold(lock_);
  return waiting_.size() + inGame_.size();
}

// With perVisitor 5 and waitingPerVisitor 2, a visitor whose ids 4 and 7 wait loses 4 to a new
// connection. Nothing is changed when the answer is false.
bool ConnectionLimits::makeRoomFor(const std::string& key, std::uint64_t except, Told& told) {
  if (key.empty()) return true;
  const auto found = visitors_.find(key);
  if (found == visitors_.end()) return caps_.perVisitor > 0 && caps_.waitingPerVisitor > 0;
  Visitor& visitor = found->second;
  if (visitor.all < caps_.perVisitor && visitor.waiting.size() < caps_.waitingPerVisitor) return true;
  auto oldest = visitor.waiting.begin();
  if (oldest != visitor.waiting.end() && *oldest == except) ++oldest;
  if (oldest == visitor.waiting.end()) return false;  // the visitor's connections are games
  told = giveWay(*oldest);
  return true;
}

// The connection is counted out at once, so that its place is free for the
// new one however long it takes to close.
ConnectionLimits::Told ConnectionLimits::giveWay(std::uint64_t id) {
  // The id must be in waiting_, as the result is used unchecked. The entry is erased last because
  // its key and callback are still needed.
  const auto found = waiting_.find(id);
  countOut(found->second.key, id);
  Told told = std::move(found->second.giveWay);
  waiting_.erase(found);
  return told;
}

void ConnectionLimits::countIn(const std::string& key, std::uint64_t id, bool waiting) {
  Visitor& visitor = visitors_[key];
  // The entry in holders_ is found from the visitor's present count and oldest id, so it has to
  // come out before either changes; rank puts the new one in.
  unrank(visitor);
  ++visitor.all;
  if (waiting) visitor.waiting.insert(id);
  rank(visitor);
}

void ConnectionLimits::countOut(const std::string& key, std::uint64_t id) {
  const auto found = visitors_.find(key);
  if (found == visitors_.end()) return;
  Visitor& visitor = found->second;
  unrank(visitor);
  --visitor.all;
  visitor.waiting.erase(id);
  rank(visitor);
  if (visitor.all == 0) visitors_.erase(found);
}

void ConnectionLimits::unrank(const Visitor& visitor) {
  if (!visitor.waiting.empty()) holders_.erase({visitor.waiting.size(), *visitor.waiting.begin()});
}

void ConnectionLimits::rank(const Visitor& visitor) {
  if (!visitor.waiting.empty()) holders_.insert({visitor.waiting.size(), *visitor.waiting.begin()});
}

bool ConnectionLimits::claim(std::uint64_t id, const std::string& key) {
  Told told;
  {
    const std::lock_guard hold(lock_);
    const auto found = waiting_.find(id);
    if (found == waiting_.end()) return false;
    if (found->second.key == key) return true;
    // Room is made under the new key before the old count is touched, so a refused claim leaves
    // the connection counted where it was.
    if (!makeRoomFor(key, id, told)) return false;
    countOut(found->second.key, id);
    countIn(key, id, true);
    found->second.key = key;
  }
  if (told) told();
  return true;
}

bool ConnectionLimits::enterGame(std::uint64_t id) {
  const std::lock_guard hold(lock_);
  const auto found = waiting_.find(id);
  if (found == waiting_.end()) return false;
  // A copy, because erasing the entry destroys its key.
  const std::string key = found->second.key;
  waiting_.erase(found);
  countOut(key, id);
  // The visitor's total stays the same while its waiting set shrinks: 3 connections with 2 waiting
  // become 3 with 1 waiting.
  countIn(key, id, false);
  inGame_.emplace(id, key);
  return true;
}

void ConnectionLimits::leave(std::uint64_t id) {
  Told unused;  // let go of after the lock
  const std::lock_guard hold(lock_);
  // An id that gave way earlier is in neither map, so it is not counted out twice.
  if (const auto waiting = waiting_.find(id); waiting != waiting_.end()) {
    countOut(waiting->second.key, id);
    unused = std::move(waiting->second.giveWay);
    waiting_.erase(waiting);
  } else if (const auto game = inGame_.find(id); game != inGame_.end()) {
    countOut(game->second, id);
    inGame_.erase(game);
  }
}

}  // namespace serve
