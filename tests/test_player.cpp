// test_player.cpp: an aircraft's start state from each seat's configuration, and its reset.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>

#include "game/match.h"
#include "game/player.h"

namespace {

// The match start's seat configuration, written out here as the game's rules state it (seat 2's
// x is -1.5 or 0.0 depending on the seat counts; both are exercised).
struct SeatRow {
  int32_t direction;
  float start_x, start_y, start_angle, start_yaw;
  int32_t color;
};

constexpr SeatRow kSeats[] = {
    {+1, -4.0f, -3.0f, 0.0f, 0.0f, 0x0000FF},
    {-1, 4.0f, -3.0f, 180.0f, 180.0f, 0x008000},
    {+1, -1.5f, -3.0f, 0.0f, 0.0f, 0xFF0000},
    {-1, 1.5f, -3.0f, 180.0f, 180.0f, 0x00FFFF},
    {+1, 0.0f, -3.0f, 0.0f, 0.0f, 0xFF0000},  // seat 2 with few aircraft
};
constexpr int32_t kSeatIndex[] = {0, 1, 2, 3, 2};

// Creation and reset ask nothing of the match.
TMatch g_match;

std::unique_ptr<TPlayer> Create(int row) {
  const SeatRow& s = kSeats[row];
  return std::make_unique<TPlayer>(g_match, s.direction, s.start_x, s.start_y, s.start_angle, s.start_yaw,
                                   s.color, kSeatIndex[row]);
}

// The record a new aircraft must hold, built byte by byte: zeros everywhere except the fields the
// creation documents, and 0xFF over the whole projectile array.
std::unique_ptr<TPlayerRecord> ExpectedStart(int row) {
  const SeatRow& s = kSeats[row];
  auto r = std::make_unique<TPlayerRecord>();
  std::memset(r.get(), 0, sizeof *r);
  std::memset(r->Projectiles, 0xFF, sizeof r->Projectiles);
  r->X = s.start_x;
  r->Y = s.start_y;
  r->StartX = s.start_x;
  r->StartY = s.start_y;
  r->StartAngle = s.start_angle;
  r->Angle = s.start_angle;
  r->StartYaw = s.start_yaw;
  r->Color = s.color;
  r->Direction = static_cast<float>(s.direction);
  r->Lives = 8;
  r->ProtectTimer = 500;
  r->FireInterval = 50;
  r->Ammo[0] = -1;
  r->Ammo[1] = 2;
  r->DebrisLast = -1;
  r->EngineChannel = -1;
  r->RequestedWeapon = -1;
  r->Seat = kSeatIndex[row];
  return r;
}

// Names the first differing byte's offset, so a failure points at the field.
::testing::AssertionResult SameBytes(const TPlayerRecord& actual, const TPlayerRecord& expected) {
  const auto* a = reinterpret_cast<const unsigned char*>(&actual);
  const auto* e = reinterpret_cast<const unsigned char*>(&expected);
  for (size_t i = 0; i < sizeof(TPlayerRecord); ++i) {
    if (a[i] != e[i]) {
      return ::testing::AssertionFailure()
             << "first difference at offset " << i << ": " << int(a[i]) << " vs " << int(e[i]);
    }
  }
  return ::testing::AssertionSuccess();
}

// Moves the aircraft away from its start through every field that a reset puts back, as a flight,
// a death and a bonus would.
void Disturb(TPlayerRecord& r) {
  r.X = 2.25f;
  r.Y = 1.5f;
  r.Angle = 93.0f;
  r.Speed = 0.03f;
  r.VX = 0.01f;
  r.VY = -0.02f;
  r.DeathSpin = 120.0f;
  r.Sink = 0.004f;
  r.DeathTimer = 300;
  r.EngineOn = 1;
  r.Dead = 1;
  r.Dying = 1;
  r.ProtectTimer = 0;
  r.Landed = 1;
  for (int i = 0; i < KX_DEBRIS_CAPACITY; ++i) {
    r.Debris[i].X = 0.5f * i;
    r.Debris[i].Spin = 3.0f;
    r.Debris[i].Part = i;
  }
  r.Reserved48700 = 7;
  r.DebrisLast = 19;
  r.BonusTimers[0] = 1500;
  r.BonusTimers[1] = 2000;
  r.BonusTimers[8] = 4;
  r.RequestedWeapon = -2;
  r.Weapon = 3;
}

TEST(PlayerCreate, EachSeatStartsWithExactlyTheDocumentedRecord) {
  for (int row = 0; row < static_cast<int>(std::size(kSeats)); ++row) {
    SCOPED_TRACE(row);
    const auto player = Create(row);
    EXPECT_TRUE(SameBytes(player->Rec, *ExpectedStart(row)));
    EXPECT_EQ(player->Rec.Projectiles[0].Type, -1);
    EXPECT_EQ(player->Rec.Projectiles[999].Type, -1);
    EXPECT_FALSE(player->IsBot());
    player->Rec.IsBot = 1;  // what the match start writes for a bot seat
    EXPECT_TRUE(player->IsBot());
  }
}

TEST(PlayerReset, FullResetRestoresTheStartExceptThatDebrisLastReadsZero) {
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    const auto player = Create(row);
    Disturb(player->Rec);
    player->Reset(true);
    auto expected = ExpectedStart(row);
    expected->DebrisLast = 0;  // the respawn sets -1 itself after a full reset
    EXPECT_TRUE(SameBytes(player->Rec, *expected));
  }
}

TEST(PlayerReset, LeavesScoreWeaponsProjectilesAndEngineChannelAlone) {
  const auto player = Create(1);
  TPlayerRecord& r = player->Rec;
  Disturb(r);
  r.Lives = 3;
  r.Frags = -3;
  r.Ammo[1] = 5;
  r.Ammo[4] = 2;
  r.FireInterval = 20;
  r.HitStreak = 2;
  r.ProjectileCount = 2;
  r.Projectiles[0].Type = KX_PROJECTILE_BULLET;
  r.Projectiles[1].Type = KX_PROJECTILE_MINE;
  r.EngineChannel = 4;
  r.TurnBoost = 0.5f;
  r.LastTurn = 2;
  auto expected = std::make_unique<TPlayerRecord>(r);
  player->Reset(false);

  // Exactly these fields go back to their start; everything else, the debris included (a partial
  // reset keeps the broken parts), is as it was.
  expected->X = 4.0f;
  expected->Y = -3.0f;
  expected->Angle = 180.0f;
  expected->Speed = expected->VX = expected->VY = expected->DeathSpin = expected->Sink = 0.0f;
  expected->DeathTimer = 0;
  expected->EngineOn = expected->Dead = expected->Dying = expected->Landed = 0;
  expected->ProtectTimer = 500;
  std::memset(expected->BonusTimers, 0, sizeof expected->BonusTimers);
  expected->RequestedWeapon = -1;
  expected->Weapon = 0;
  EXPECT_TRUE(SameBytes(r, *expected));
}

}  // namespace
