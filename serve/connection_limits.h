// Who may hold one of the host's connections, so that no client can shut
// the door on the others.
//
// Every connection is counted under its visitor (see visitor_address.h).
// One visitor may hold at most `perVisitor` connections, and at most
// `waitingPerVisitor` of them not yet in a game (reading a request, being
// answered, waiting for a sign-in). A visitor at its bound makes room from
// its own connections: its oldest one not in a game gives way to its new
// one (mostly a kept-alive connection with nothing to do; a visitor behind
// a shared address keeps loading the page). At the host's total a
// connection not in a game gives way: the oldest of the visitor holding
// the most of them, so that a flood from many addresses, opening as fast as
// it can, cycles through its own connections and not through a newcomer's
// one request. A connection in a game never gives way, so a signed-in
// player keeps their game whatever others open. Connections whose visitor
// is not known yet (from the proxy, before their request names the
// visitor) are counted together as one visitor, without its bounds.
//
// The table is shared by every thread that holds a connection; each call
// takes its lock briefly, and a connection told to give way is told after
// the lock is let go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace serve {

struct ConnectionCaps {
  std::size_t total = 0;
  std::size_t perVisitor = 0;
  std::size_t waitingPerVisitor = 0;
};

class ConnectionLimits : public std::enable_shared_from_this<ConnectionLimits> {
 public:
  // One connection's place in the table; letting go of it counts the
  // connection out. Belongs to one connection, used on its thread.
  class Place {
   public:
    Place() = default;
    Place(Place&& other) noexcept;
    Place& operator=(Place&& other) noexcept;
    ~Place();

    // The connection's visitor is now known (from the proxy's word), and
    // counted under; false when this place has already been given away, or
    // that visitor's connections are all games.
    bool claimVisitor(const std::string& key);
    // The connection becomes a game: from now on it never gives way. False
    // when it has already been told to give way.
    bool enterGame();

   private:
    friend class ConnectionLimits;
    Place(std::shared_ptr<ConnectionLimits> table, std::uint64_t id) : table_(std::move(table)), id_(id) {}
    void release();

    std::shared_ptr<ConnectionLimits> table_;
    std::uint64_t id_ = 0;
  };

  static std::shared_ptr<ConnectionLimits> make(ConnectionCaps caps);

  // A new connection of the visitor (an empty key: not known yet), not yet
  // in a game; nothing when the visitor's connections or the host's are all
  // games. `giveWay` is called, once, if the connection is later chosen to
  // make room for a newer one.
  std::optional<Place> admit(const std::string& key, std::function<void()> giveWay);

  std::size_t open() const;

 private:
  struct Waiting {
    std::string key;
    std::function<void()> giveWay;
  };
  struct Visitor {
    std::size_t all = 0;
    std::set<std::uint64_t> waiting;  // by id, so the oldest first
  };
  // A visitor with waiting connections: how many, and the oldest's id.
  using Holding = std::pair<std::size_t, std::uint64_t>;
  // The visitor holding the most first, then the one whose oldest is oldest.
  struct MostFirst {
    bool operator()(const Holding& a, const Holding& b) const {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    }
  };
  using Told = std::function<void()>;  // a connection to tell to give way, once the lock is let go

  explicit ConnectionLimits(ConnectionCaps caps) : caps_(caps) {}
  // Room for one more connection of the visitor: false when there is none
  // to be had.
  bool makeRoomFor(const std::string& key, std::uint64_t except, Told& told);
  Told giveWay(std::uint64_t id);
  void countIn(const std::string& key, std::uint64_t id, bool waiting);
  void countOut(const std::string& key, std::uint64_t id);
  void unrank(const Visitor& visitor);
  void rank(const Visitor& visitor);
  bool claim(std::uint64_t id, const std::string& key);
  bool enterGame(std::uint64_t id);
  void leave(std::uint64_t id);

  const ConnectionCaps caps_;
  mutable std::mutex lock_;
  std::uint64_t lastId_ = 0;
  std::map<std::uint64_t, Waiting> waiting_;     // by id, so the oldest first
  std::map<std::uint64_t, std::string> inGame_;  // the visitor each game is counted under
  std::map<std::string, Visitor> visitors_;
  std::set<Holding, MostFirst> holders_;
};

}  // namespace serve
