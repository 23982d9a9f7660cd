// player.cpp: creating an aircraft and putting it back at its start.
#include "game/player.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr int32_t kSpawnProtectionTicks = 500;
constexpr int32_t kStartLives = 8;
constexpr int32_t kStartFireInterval = 50;
constexpr int32_t kStartRockets = 2;

}  // namespace

TPlayer::TPlayer(int32_t direction, float start_x, float start_y, float start_angle,
                 float start_yaw, int32_t color, int32_t seat) {
  std::memset(&Rec, 0, sizeof Rec);
  std::memset(Rec.Projectiles, 0xFF, sizeof Rec.Projectiles);
  Rec.StartX = start_x;
  Rec.StartY = start_y;
  Rec.Color = color;
  Rec.StartAngle = start_angle;
  Rec.StartYaw = start_yaw;
  Rec.Lives = kStartLives;
  Rec.Direction = static_cast<float>(direction);
  Rec.EngineChannel = -1;
  Reset(true);
  Rec.FireInterval = kStartFireInterval;
  Rec.DebrisLast = -1;
  Rec.Seat = seat;
  Rec.LandingTolerance = 0.0f;
  Rec.Ammo[KX_WEAPON_GUN] = -1;
  Rec.Ammo[KX_WEAPON_ROCKETS] = kStartRockets;
}

void TPlayer::Reset(bool full) {
  Rec.Dead = 0;
  Rec.X = Rec.StartX;
  Rec.Y = Rec.StartY;
  Rec.Angle = Rec.StartAngle;
  Rec.Speed = 0.0f;
  Rec.VX = 0.0f;
  Rec.VY = 0.0f;
  Rec.DeathSpin = 0.0f;
  Rec.Sink = 0.0f;
  Rec.DeathTimer = 0;
  Rec.EngineOn = 0;
  Rec.Dying = 0;
  Rec.ProtectTimer = kSpawnProtectionTicks;
  Rec.Landed = 0;
  if (full) {
    // One block from the first debris record through DebrisLast, the reserved word between them
    // included, exactly as a plug-in sees those bytes cleared.
    constexpr size_t kFirst = offsetof(TPlayerRecord, Debris);
    constexpr size_t kEnd = offsetof(TPlayerRecord, DebrisLast) + sizeof(int32_t);
    static_assert(kEnd - kFirst == 568);
    std::memset(reinterpret_cast<unsigned char*>(&Rec) + kFirst, 0, kEnd - kFirst);
  }
  std::memset(Rec.BonusTimers, 0, sizeof Rec.BonusTimers);
  Rec.RequestedWeapon = -1;
  Rec.Weapon = KX_WEAPON_GUN;
}
