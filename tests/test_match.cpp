// test_match.cpp: the match as the frame drives it — bonuses, clouds, the clock, bot keys, the seat
// table — and whole matches replayed from the same seed and keys.
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "game/random.h"
#include "tests/match_fixture.h"

namespace {

using MatchFrameTest = MatchTest;

TEST_F(MatchFrameTest, BonusKindsFollowTheirChancesAndTenIsTheMost) {
  std::map<int, int> counts;
  const int draws = 40000;
  SetRandomSeed(777);
  for (int n = 0; n < draws; ++n) {
    World->Match.ItemCount = 0;
    // Half a tick overrun: the next period is that much shorter.
    World->Match.BonusTimer = 0.5f;
    World->Match.SetStep(1.0f);
    World->Match.PlaceBonus();
    ASSERT_EQ(World->Match.ItemCount, 1);
    const TItemRecord& item = World->Match.Items[0];
    ASSERT_GE(item.X, -4.0f);
    ASSERT_LT(item.X, 4.0f);
    ASSERT_EQ(item.Y, -3.0f);
    ASSERT_EQ(item.Lifetime, 1000);
    ASSERT_GE(World->Match.BonusTimer, 1999.5f);
    ASSERT_LT(World->Match.BonusTimer, 3999.5f);
    ++counts[item.Kind];
  }
  // Percentages; kind 8 also takes the rounded draw of 100.
  const std::map<int, double> expected = {{0, 9.5}, {1, 10}, {2, 15}, {3, 10}, {4, 10},
                                          {5, 10},  {6, 10}, {7, 15}, {8, 10.5}};
  for (const auto& [kind, percent] : expected) {
    EXPECT_NEAR(100.0 * counts[kind] / draws, percent, 0.6) << "kind " << kind;
  }

  World->Match.ItemCount = 10;
  World->Match.BonusTimer = 0.5f;
  World->Match.PlaceBonus();
  EXPECT_EQ(World->Match.ItemCount, 10);  // the chance is lost, the timer starts again
  EXPECT_GE(World->Match.BonusTimer, 2000.0f);
}

TEST_F(MatchFrameTest, BonusesAgeOnlyWhileTheMatchRunsAndVanish) {
  World->Match.ItemCount = 2;
  World->Match.Items[0] = TItemRecord{-1.0f, -3.0f, 0, 0, 359.5f, KX_BONUS_REPAIR, {}, 2};
  World->Match.Items[1] = TItemRecord{1.0f, -3.0f, 0, 0, 0, KX_BONUS_SHIELD, {}, 900};
  World->Match.SetStep(1.0f);
  World->Match.DrawItems(BackgroundCount);
  EXPECT_EQ(World->Match.ItemCount, 2);
  EXPECT_EQ(World->Match.Items[0].Lifetime, 1);
  EXPECT_EQ(World->Match.Items[0].Spin, 0.5f);  // 360.5 wrapped
  World->Match.MatchStopped = 1;
  World->Match.DrawItems(BackgroundCount);
  EXPECT_EQ(World->Match.Items[0].Lifetime, 1);  // still turning, not ageing
  EXPECT_EQ(World->Match.Items[0].Spin, 1.5f);
  World->Match.MatchStopped = 0;
  World->Match.DrawItems(BackgroundCount);
  ASSERT_EQ(World->Match.ItemCount, 1);
  EXPECT_EQ(World->Match.Items[0].Kind, KX_BONUS_SHIELD);
}

TEST_F(MatchFrameTest, TheTimeLimitEndsTheMatchAndZeroMeansNone) {
  World->Match.TimeLeft = 30.0f;
  for (int frame = 0; frame < 200 && !World->Match.MatchStopped; ++frame) world_.Frame(10);
  EXPECT_EQ(World->Match.MatchStopped, 1);
  EXPECT_EQ(World->Match.ShowPlaces, 1);
  EXPECT_EQ(World->Match.TimeLeft, 0.0f);
  EXPECT_EQ(World->Mode, 1);  // the places show over the frozen match

  world_.StartMatch(2, 0, 1);
  World->Match.TimeLeft = 0.0f;
  for (int frame = 0; frame < 200; ++frame) world_.Frame(10);
  EXPECT_EQ(World->Match.MatchStopped, 0);
}

// One a tick, so one a frame at the tuned rate.
TEST_F(MatchFrameTest, CloudsGrowOnePerTickToTheGraphicsLevelsLimit) {
  world_.SettleClock(10);  // frames of exactly one tick
  World->Match.Graphics = 0;
  for (int frame = 0; frame < 5; ++frame) world_.Frame(10);
  EXPECT_EQ(World->Match.Clouds.Count, 2);
  World->Match.Graphics = 2;
  world_.Frame(10);
  EXPECT_EQ(World->Match.Clouds.Count, 3);
  for (int frame = 0; frame < 10; ++frame) world_.Frame(10);
  EXPECT_EQ(World->Match.Clouds.Count, 7);
  World->Match.Graphics = 0;
  world_.Frame(10);
  EXPECT_EQ(World->Match.Clouds.Count, 7);  // switching back removes none
  for (int i = 0; i < World->Match.Clouds.Count; ++i) {
    const TClouds::Cloud& c = World->Match.Clouds.CloudList[static_cast<size_t>(i)];
    EXPECT_GE(c.Y, 0.0f);
    EXPECT_LT(c.Y, 2.0f);
    EXPECT_LE(c.VX, -0.002f);
    EXPECT_GE(c.VX, -0.004f);
  }
  world_.StartMatch(2, 0, 1);
  EXPECT_EQ(World->Match.Clouds.Count, 0);  // a new match empties the sky
}

TEST_F(MatchFrameTest, ANewMatchPlacesTheSeatsByTheTable) {
  struct Case {
    int32_t humans, bots;
    int32_t last_seat;
    float seat2_x;
  };
  // No bot plug-in is accepted here, so bot seats never stay in the match.
  const Case cases[] = {{3, 0, 2, 0.0f}, {4, 0, 3, -1.5f}, {2, 2, 1, 0.0f}, {1, 0, 0, 0.0f}};
  for (const Case& c : cases) {
    world_.StartMatch(c.humans, c.bots, 1);
    EXPECT_EQ(World->Match.LastSeat, c.last_seat) << c.humans << "+" << c.bots;
    ASSERT_EQ(World->Match.Seats.size(), static_cast<size_t>(c.last_seat + 1));
    EXPECT_EQ(BotCount, 0);
    EXPECT_EQ(World->Match.LastBot, -1);
    if (c.last_seat >= 2) {
      EXPECT_EQ(Rec(2).X, c.seat2_x) << c.humans;
      EXPECT_EQ(Rec(2).Color, 0xFF0000);
    }
    for (int s = 0; s <= c.last_seat; ++s) {
      EXPECT_EQ(Rec(s).Seat, s);
      EXPECT_EQ(Rec(s).Y, -3.0f);
      EXPECT_EQ(Rec(s).Direction, s % 2 == 0 ? 1.0f : -1.0f);
      EXPECT_EQ(Rec(s).IsBot, 0);
    }
    EXPECT_EQ(World->Mode, 1);
    EXPECT_EQ(World->Match.MatchStopped, 0);
    EXPECT_EQ(World->CanContinue, 1);
  }
}

// A stand-in for a bot plug-in: it presses seat-specific keys and leaves the rest of the record
// as the previous bot seat of the frame left it.
int g_bot_calls = 0;
void KX_BOT_CALL FakeProcessAI(TKeyRecord* keys) {
  ++g_bot_calls;
  if (g_bot_calls % 2 == 1) {
    keys->Keys[KX_KEY_UP] = 1;
  } else {
    keys->Keys[KX_KEY_FIRE] = 1;
  }
}

TEST_F(MatchFrameTest, BotSeatsAreAskedInSeatOrderAndTheirKeysReachTheirAircraft) {
  // Seats as a match with one human and two accepted bots would have them.
  HumanCount = 1;
  World->Match.LastSeat = 2;
  World->Match.LastBot = 1;
  World->Match.Seats.resize(3);
  World->Match.Seats[1] = std::make_unique<TPlayer>(World->Match, -1, 4.0f, -3.0f, 180.0f, 180.0f, 0x008000, 1);
  World->Match.Seats[2] = std::make_unique<TPlayer>(World->Match, 1, -1.5f, -3.0f, 0.0f, 0.0f, 0xFF0000, 2);
  World->Match.Seats[1]->Rec.IsBot = 1;
  World->Match.Seats[2]->Rec.IsBot = 1;
  World->BotProcessAI = FakeProcessAI;
  g_bot_calls = 0;
  world_.Frame(10);
  EXPECT_EQ(g_bot_calls, 2);
  // The second seat's record still holds the first one's climb.
  EXPECT_EQ(World->BotKeys[0][KX_KEY_UP], 1);
  EXPECT_EQ(World->BotKeys[0][KX_KEY_FIRE], 0);
  EXPECT_EQ(World->BotKeys[1][KX_KEY_UP], 1);
  EXPECT_EQ(World->BotKeys[1][KX_KEY_FIRE], 1);
  // The keys went through the bots' bound key codes: both bots climbed, the human did not.
  EXPECT_EQ(Rec(1).EngineOn, 1);
  EXPECT_EQ(Rec(2).EngineOn, 1);
  EXPECT_EQ(Rec(0).EngineOn, 0);

  // While paused the bots are still asked, but nothing reaches the aircraft.
  World->Match.MatchStopped = 1;
  Rec(1).EngineOn = 0;
  world_.Frame(10);
  EXPECT_EQ(g_bot_calls, 4);
  EXPECT_EQ(Rec(1).EngineOn, 0);
  World->BotProcessAI = nullptr;
}

// Both seats fire from the ground at each other and seat 0 also climbs now and then: bullets,
// debris, deaths, respawns, bonuses and clouds all take part, and the frag limit ends it.
struct MatchResult {
  std::vector<TPlayerRecord> records;
  std::vector<TItemRecord> items;
  int frames = 0;
  bool ended = false;
  int32_t winner_frags = 0;
  uint32_t seed_after = 0;
};

// Each run in a world of its own, so that nothing of an earlier match (bonuses on the ground, the
// bonus timer, the sky clock) carries over.
MatchResult PlayScriptedMatch(uint32_t seed, int max_frames = 30000) {
  MatchWorld world;
  MatchResult result;
  if (!world.Open("[Settings]\r\nCollisions=1\r\nGraph=1\r\nFragLimit=12\r\n", KX_BASE_DIR)) {
    ADD_FAILURE() << world.error;
    return result;
  }
  world.StartMatch(2, 0, seed);
  for (int frame = 0; frame < max_frames && !World->Match.MatchStopped; ++frame) {
    std::set<uint8_t> held = {0x20, 0x10};  // Space and Shift: both seats fire
    if (frame % 700 > 600) held.insert(0x57);  // W: seat 0 climbs a little
    world.Frame(frame % 3 == 0 ? 13 : 9, held);
    result.frames = frame + 1;
  }
  result.ended = World->Match.MatchStopped && World->Match.ShowPlaces;
  result.winner_frags = World->Match.RankFrags[0];
  for (const auto& seat : World->Match.Seats) result.records.push_back(seat->Rec);
  result.items.assign(World->Match.Items.begin(), World->Match.Items.begin() + World->Match.ItemCount);
  result.seed_after = RandomSeed();
  return result;
}

TEST(ScriptedMatch, RunsToTheFragLimitTheSameWayEveryTime) {
  FailOnAnyMessageBox();
  const MatchResult first = PlayScriptedMatch(4242);
  ASSERT_TRUE(first.ended);
  EXPECT_EQ(first.winner_frags, 12);
  EXPECT_GT(first.frames, 500);
  int deaths_seen = 0;
  for (const TPlayerRecord& r : first.records) deaths_seen += r.DebrisLast >= 0 ? 1 : 0;
  EXPECT_GT(deaths_seen, 0);

  const MatchResult second = PlayScriptedMatch(4242);
  EXPECT_EQ(second.frames, first.frames);
  EXPECT_EQ(second.seed_after, first.seed_after);
  ASSERT_EQ(second.records.size(), first.records.size());
  for (size_t s = 0; s < first.records.size(); ++s) {
    EXPECT_EQ(std::memcmp(&first.records[s], &second.records[s], sizeof(TPlayerRecord)), 0) << "seat " << s;
  }
  ASSERT_EQ(second.items.size(), first.items.size());
  for (size_t i = 0; i < first.items.size(); ++i) {
    EXPECT_EQ(std::memcmp(&first.items[i], &second.items[i], sizeof(TItemRecord)), 0) << "item " << i;
  }

  // The seed matters: another one has changed the records well before the end.
  const MatchResult other = PlayScriptedMatch(4243, 3000);
  const MatchResult same = PlayScriptedMatch(4242, 3000);
  ASSERT_EQ(other.records.size(), same.records.size());
  EXPECT_NE(std::memcmp(other.records.data(), same.records.data(), same.records.size() * sizeof(TPlayerRecord)), 0);
}

}  // namespace
