// Who may hold the host's connections: the bounds per visitor, the oldest
// waiting connection giving way at the total, games never giving way.
#include "connection_limits.h"

#include <gtest/gtest.h>
#include <vector>

namespace serve {
namespace {

using Place = ConnectionLimits::Place;

// Admits a connection that notes in `gaveWay` when it is told to give way.
std::optional<Place> admitNoting(ConnectionLimits& limits, const std::string& key, std::vector<int>& gaveWay, int label) {
  // The list is captured by reference and must outlive the connection's place; the label is
  // copied, so the order of labels in the list is the order of giving way.
  return limits.admit(key, [&gaveWay, label] { gaveWay.push_back(label); });
}

// The total of 100 is out of reach here, so only the visitor's own bounds act. Labels match the
// indexes in held, which keeps each place alive, because a place that is destroyed gives its
// connection back.
TEST(ConnectionLimitsTest, AVisitorAtItsBoundMakesRoomFromItsOwnWaitingConnections) {
  const auto limits = ConnectionLimits::make({.total = 100, .perVisitor = 4, .waitingPerVisitor = 2});
  std::vector<int> gaveWay;
  std::vector<std::optional<Place>> held;
  held.push_back(admitNoting(*limits, "a", gaveWay, 0));
  held.push_back(admitNoting(*limits, "b", gaveWay, 1));
  held.push_back(admitNoting(*limits, "a", gaveWay, 2));
  held.push_back(admitNoting(*limits, "a", gaveWay, 3));
  ASSERT_TRUE(held[3]);
  EXPECT_EQ(gaveWay, std::vector<int>{0}) << "a's oldest, not b's older one";
  EXPECT_EQ(limits->open(), 3u);

  // Games count towards the visitor's connections, not its waiting ones, and never give way.
  ASSERT_TRUE(held[2]->enterGame());
  ASSERT_TRUE(held[3]->enterGame());
  held.push_back(admitNoting(*limits, "a", gaveWay, 4));
  held.push_back(admitNoting(*limits, "a", gaveWay, 5));
  EXPECT_EQ(gaveWay, std::vector<int>{0});
  held.push_back(admitNoting(*limits, "a", gaveWay, 6));
  EXPECT_EQ(gaveWay, (std::vector<int>{0, 4})) << "four connections: the oldest waiting one makes room";
  held[5]->enterGame();
  held[6]->enterGame();
  EXPECT_FALSE(admitNoting(*limits, "a", gaveWay, 7)) << "all of a's connections are games";
  // The returned place is a temporary that ends with this statement, so b's connection is released
  // at once.
  EXPECT_TRUE(limits->admit("b", {}));
  // Ending one game takes a from four connections to three, and the next is admitted.
  held[2].reset();
  EXPECT_TRUE(limits->admit("a", {}));
}

TEST(ConnectionLimitsTest, AtTheTotalTheOldestWaitingConnectionGivesWayAndGamesNever) {
  const auto limits = ConnectionLimits::make({.total = 4, .perVisitor = 10, .waitingPerVisitor = 10});
  std::vector<int> gaveWay;
  std::optional<Place> game = admitNoting(*limits, "player", gaveWay, 0);
  ASSERT_TRUE(game->enterGame());
  std::vector<std::optional<Place>> held;
  // The game and these three fill the total of 4; the per-visitor bounds of 10 never act in this
  // test.
  for (int label = 1; label <= 3; ++label) held.push_back(admitNoting(*limits, "x", gaveWay, label));
  EXPECT_TRUE(gaveWay.empty());

  held.push_back(admitNoting(*limits, "y", gaveWay, 4));
  ASSERT_TRUE(held.back());
  EXPECT_EQ(gaveWay, std::vector<int>{1});
  EXPECT_EQ(limits->open(), 4u);
  // held[0] is label 1, which was pushed out. Its place object still exists, but it no longer
  // stands for a counted connection, so dropping it below must not lower the count again.
  EXPECT_FALSE(held[0]->enterGame()) << "a connection told to give way does not become a game";
  held[0].reset();
  EXPECT_EQ(limits->open(), 4u) << "counted out once, when it was told";

  held.push_back(admitNoting(*limits, "y", gaveWay, 5));
  EXPECT_EQ(gaveWay, (std::vector<int>{1, 2}));
  for (auto& place : held) {
    // held[1] is label 2, which also gave way; its enterGame fails and the result is ignored. The
    // other three become games and, with the first, fill the host.
    if (place) place->enterGame();
  }
  EXPECT_FALSE(admitNoting(*limits, "z", gaveWay, 6)) << "a host full of games refuses";
  EXPECT_EQ(gaveWay, (std::vector<int>{1, 2}));
  game.reset();
  EXPECT_TRUE(limits->admit("z", {}));
}

// The visitor with the most connections is found first, then its oldest goes. The newcomer's label
// 1 is the oldest of all throughout, yet stays until every visitor holds just one.
TEST(ConnectionLimitsTest, AtTheTotalTheVisitorHoldingTheMostGivesWayFirst) {
  const auto limits = ConnectionLimits::make({.total = 4, .perVisitor = 10, .waitingPerVisitor = 10});
  std::vector<int> gaveWay;
  std::vector<std::optional<Place>> held;
  held.push_back(admitNoting(*limits, "newcomer", gaveWay, 1));
  for (int label = 2; label <= 4; ++label) held.push_back(admitNoting(*limits, "flood", gaveWay, label));
  for (int label = 5; label <= 7; ++label) held.push_back(admitNoting(*limits, "flood", gaveWay, label));
  EXPECT_EQ(gaveWay, (std::vector<int>{2, 3, 4})) << "the flood cycles through its own";
  held.push_back(admitNoting(*limits, "other", gaveWay, 8));
  // Flood still holds 6 and 7 while the newcomer and other hold one each, so 6 goes. After that
  // other holds 8 and 9, the most, and the third visitor costs it label 8.
  held.push_back(admitNoting(*limits, "other", gaveWay, 9));
  EXPECT_EQ(gaveWay, (std::vector<int>{2, 3, 4, 5, 6}));
  held.push_back(admitNoting(*limits, "third", gaveWay, 10));
  EXPECT_EQ(gaveWay, (std::vector<int>{2, 3, 4, 5, 6, 8})) << "other holds two";
  held.push_back(admitNoting(*limits, "fourth", gaveWay, 11));
  EXPECT_EQ(gaveWay, (std::vector<int>{2, 3, 4, 5, 6, 8, 1})) << "one each: the oldest";
}

TEST(ConnectionLimitsTest, AVisitorAtItsBoundTakesNoOneElsesPlace) {
  const auto limits = ConnectionLimits::make({.total = 3, .perVisitor = 10, .waitingPerVisitor = 2});
  std::vector<int> gaveWay;
  std::optional<Place> other = admitNoting(*limits, "other", gaveWay, 1);
  std::optional<Place> a1 = admitNoting(*limits, "a", gaveWay, 2);
  std::optional<Place> a2 = admitNoting(*limits, "a", gaveWay, 3);
  // The host is full with 3 and a has its 2 waiting. Dropping a's label 2 satisfies both bounds at
  // once, so label 1 of the other visitor stays, although it is older.
  std::optional<Place> a3 = admitNoting(*limits, "a", gaveWay, 4);
  EXPECT_EQ(gaveWay, std::vector<int>{2});
  EXPECT_EQ(limits->open(), 3u);
}

TEST(ConnectionLimitsTest, AConnectionFromTheProxyCountsUnderTheVisitorItNames) {
  const auto limits = ConnectionLimits::make({.total = 100, .perVisitor = 10, .waitingPerVisitor = 2});
  std::vector<int> gaveWay;
  std::vector<Place> proxied;
  // An empty key admits a connection without a visitor, so five fit although only two may wait per
  // visitor. The place is moved out of the temporary into the vector.
  for (int label = 0; label < 5; ++label) proxied.push_back(*admitNoting(*limits, "", gaveWay, label));
  EXPECT_TRUE(gaveWay.empty()) << "the proxy's connections are not counted per visitor";
  EXPECT_TRUE(proxied[0].claimVisitor("a"));
  EXPECT_TRUE(proxied[0].claimVisitor("a")) << "the same visitor again, on a kept-alive connection";
  EXPECT_TRUE(proxied[1].claimVisitor("a"));
  EXPECT_TRUE(proxied[2].claimVisitor("a"));
  EXPECT_EQ(gaveWay, std::vector<int>{0}) << "a's third makes room";
  EXPECT_FALSE(proxied[0].claimVisitor("b")) << "a connection that gave way";
  EXPECT_TRUE(proxied[3].claimVisitor("b"));
  // Claiming another visitor moves the count: b now has labels 1 and 3, and a only label 2. That
  // is why a's direct connection next pushes nothing out.
  EXPECT_TRUE(proxied[1].claimVisitor("b")) << "a kept-alive connection carrying another visitor's request";
  std::optional<Place> direct = admitNoting(*limits, "a", gaveWay, 9);
  EXPECT_EQ(gaveWay, std::vector<int>{0}) << "a holds one waiting connection now";
  ASSERT_TRUE(proxied[2].enterGame() && direct->enterGame());
  // Both of a's connections are games by now, so this claim makes its first waiting one.
  EXPECT_TRUE(proxied[4].claimVisitor("a"));
  EXPECT_EQ(gaveWay, std::vector<int>{0}) << "games do not count among the waiting";
}

TEST(ConnectionLimitsTest, APlaceMovedKeepsOneCount) {
  const auto limits = ConnectionLimits::make({.total = 10, .perVisitor = 10, .waitingPerVisitor = 10});
  std::optional<Place> place = limits->admit("a", {});
  Place moved = std::move(*place);
  // The moved-from place must count for nothing: destroying it leaves the connection open, and the
  // new owner can still turn it into a game.
  place.reset();
  EXPECT_EQ(limits->open(), 1u);
  EXPECT_TRUE(moved.enterGame());
  Place other = std::move(moved);
  EXPECT_EQ(limits->open(), 1u);
  // Assigning an empty place releases the connection the old value held.
  other = Place();
  EXPECT_EQ(limits->open(), 0u);
}

}  // namespace
}  // namespace serve
