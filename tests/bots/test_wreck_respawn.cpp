// test_wreck_respawn.cpp: how a wreck comes back, in the case bot matches in the arena ran into —
// a collision wreck that keeps its damage, whose remaining lives a mine blast then takes.
#include "game/world.h"
#include "tests/match_fixture.h"

namespace {

using WreckRespawnTest = MatchTest;

TEST_F(WreckRespawnTest, AKeptDamageWreckComesBackDamagedOrWholeWhenNoLivesAreLeft) {
  struct Case {
    int32_t lives_at_respawn;
    int32_t lives_after;
  };
  // Three lives left: back with three. None left: back whole, able to fly and to be hit.
  for (const Case c : {Case{3, 3}, Case{0, 8}}) {
    TPlayerRecord& r = Rec(1);
    r.Dead = 1;
    r.KeepDamage = 1;
    r.Lives = c.lives_at_respawn;
    r.DeathTimer = 299;
    r.X = 1.0f;
    r.Y = -2.0f;
    for (int f = 0; f < 10 && r.Dead; ++f) world_.Frame(10);
    ASSERT_EQ(r.Dead, 0) << c.lives_at_respawn;
    EXPECT_EQ(r.Lives, c.lives_after) << c.lives_at_respawn;
    EXPECT_EQ(r.KeepDamage, 0) << c.lives_at_respawn;
    EXPECT_EQ(r.X, r.StartX);
  }

  // Back whole, it gathers speed again (with no lives it could not: its top speed would be 0).
  TPlayerRecord& r = Rec(1);
  for (int f = 0; f < 150; ++f) world_.Frame(10, {0x26});  // seat 1's climb key (Up arrow)
  EXPECT_EQ(r.Dead, 0);
  EXPECT_GT(r.Speed, 0.008f);
}

}  // namespace
