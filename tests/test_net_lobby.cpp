// test_net_lobby.cpp: whom a host takes, and the seats in the order the match gives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/lobby.h"

namespace {

TEST(NetLobby, AJoinerIsRefusedInOneLineNamingWhatDiffers) {
  const net::HostFacts host{"1.1.0", 0xABCDull, 1};
  const net::Hello good{net::kProtocol, "1.1.0", 0xABCDull, {{"Guest", "kestrix"}}};
  EXPECT_EQ(net::AdmissionProblem(good, host), "");
  struct Case {
    const char* name;
    net::Hello hello;
    net::HostFacts host;
    const char* problem;
  } cases[] = {
      {"another protocol", {2, "1.1.0", 0xABCDull, {{"Guest", "kestrix"}}}, host, "network protocol 2, the host 1"},
      {"another version", {net::kProtocol, "1.0.0", 0xABCDull, {{"Guest", "kestrix"}}}, host, "version 1.0.0, the host 1.1.0"},
      {"other models", {net::kProtocol, "1.1.0", 0x1234ull, {{"Guest", "kestrix"}}}, host, "models and descriptions differ"},
      {"too many people", {net::kProtocol, "1.1.0", 0xABCDull, {{"A", "k"}, {"B", "k"}}}, {"1.1.0", 0xABCDull, 3},
       "brings 2 people, and 1 seat is left"},
      {"a full match", good, {"1.1.0", 0xABCDull, 4}, "brings 1 person, and 0 seats are left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string problem = net::AdmissionProblem(c.hello, c.host);
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos);
  }
}

TEST(NetLobby, SeatsGoToTheHostsPeopleThenTheJoinersThenTheHostsBots) {
  const net::Rules rules{true, 2, 18000, 10, 77};
  const net::Lineup lineup = net::MakeLineup(rules, {{"Host", "kestrix"}}, {{{"First", "biplane"}}, {{"Second", "kestrix"}}},
                                             {{"Kite", "kestrix"}, {"Kite 2", "kestrix"}});
  ASSERT_EQ(lineup.seats.size(), 4u) << "the second bot has no seat left";
  const char* names[] = {"Host", "First", "Second", "Kite"};
  const uint8_t peers[] = {0, 1, 2, 0};
  for (size_t s = 0; s < 4; ++s) {
    EXPECT_EQ(lineup.seats[s].person.name, names[s]);
    EXPECT_EQ(lineup.seats[s].peer, peers[s]);
    EXPECT_EQ(lineup.seats[s].bot, s == 3);
  }
  EXPECT_TRUE(lineup.collisions);
  EXPECT_EQ(lineup.graphics, 2);
  EXPECT_EQ(lineup.seed, 77u);
  EXPECT_EQ(net::SeatsOf(lineup, 0), (std::vector<uint8_t>{0, 3}));
  EXPECT_EQ(net::SeatsOf(lineup, 2), (std::vector<uint8_t>{2}));
  EXPECT_TRUE(net::SeatsOf(lineup, 3).empty());
}

// The arena's joiners bring plug-ins: their bots sit after the host's, in the order they joined.
TEST(NetLobby, AJoinersBotsSitAfterTheHostsBots) {
  const net::Lineup lineup =
      net::MakeLineup({}, {}, {{}, {{"Guest", "kestrix"}}}, {{"Kite", "kestrix"}}, {{{"Kite 1", "k"}}, {{"Kite 2", "k"}}});
  ASSERT_EQ(lineup.seats.size(), 4u);
  const char* names[] = {"Guest", "Kite", "Kite 1", "Kite 2"};
  const uint8_t peers[] = {2, 0, 1, 2};
  for (size_t s = 0; s < 4; ++s) {
    EXPECT_EQ(lineup.seats[s].person.name, names[s]);
    EXPECT_EQ(lineup.seats[s].peer, peers[s]);
    EXPECT_EQ(lineup.seats[s].bot, s > 0);
  }
  EXPECT_EQ(net::SeatsOf(lineup, 2), (std::vector<uint8_t>{0, 3}));
}

// A key must reach every other peer before its frame runs: from a joiner through the host to the
// farthest other joiner, rounded up to whole frames, and a frame for the one in progress.
TEST(NetLobby, TheInputDelayCoversTheLongestWayBetweenTwoPeers) {
  struct Case {
    std::vector<uint32_t> round_trips;
    uint32_t slack_ms;
    uint8_t frames;
  } cases[] = {
      {{}, 0, 1},                 // nobody joined
      {{0}, 0, 1},                // on this machine
      {{1}, 0, 2},                // half a millisecond is part of a frame
      {{100}, 0, 6},              // 50 ms one way: five frames, and one
      {{100}, 20, 8},             // a program that sends once a drawn frame
      {{100, 40, 60}, 0, 9},      // 50 + 30 ms from the third joiner to the first
      {{10000}, 0, 50},           // no more than half a second
  };
  for (const Case& c : cases) {
    EXPECT_EQ(net::InputDelayFor(c.round_trips, c.slack_ms), c.frames) << c.round_trips.size() << " " << c.slack_ms;
  }
}

}  // namespace
