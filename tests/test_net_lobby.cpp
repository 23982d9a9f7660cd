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

}  // namespace
