// player.cpp: creating an aircraft, its pitch controls, respawning, and the bookkeeping the hit
// rules share: parts breaking off, the hit streak, the engine sound.
#include "game/field.h"
#include "game/player.h"

#include <cstddef>
#include <cstring>

#include "game/arith.h"
#include "game/globals.h"
#include "game/random.h"
#include "game/sound.h"
#include "game/match.h"
#include "platform/settings_table.h"

namespace {

constexpr int32_t kSpawnProtectionTicks = 500;
constexpr int32_t kStartFireInterval = 50;
constexpr int32_t kStartRockets = 2;

}  // namespace

TPlayer::TPlayer(TMatchContext& match, int32_t direction, float start_x, float start_y, float start_angle,
                 float start_yaw, int32_t color, int32_t seat)
    : match_(match) {
  std::memset(&Rec, 0, sizeof Rec);
  std::memset(Rec.Projectiles, 0xFF, sizeof Rec.Projectiles);
  Rec.StartX = start_x;
  Rec.StartY = start_y;
  Rec.Color = color;
  Rec.StartAngle = start_angle;
  Rec.StartYaw = start_yaw;
  Rec.Lives = kMaxLives;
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

// --- Flight -----------------------------------------------------------------------------------

void TPlayer::StartEngineIfOff() {
  if (Rec.EngineOn == 0) {
    const int32_t pan = kx::Round(static_cast<double>(Rec.X) * 20.0);
    TSound& sound = *match_.Media.Sound;
    Rec.EngineChannel = sound.Play(0, true, (*match_.Media.EngineSounds)[static_cast<size_t>(Rec.Seat & 3)], pan);
    engine_playback_ = sound.PlaybackIn(Rec.EngineChannel);
  }
  Rec.EngineOn = 1;
  Rec.PrevAngle = Rec.Angle;
}

void TPlayer::AfterPitch(bool reversed, int32_t turn) {
  pitched_this_frame_ = true;
  turn_kept_ = !reversed;
  Rec.LastTurn = turn;
  Rec.Landed = 0;
  if (Rec.Angle > 360.0f) Rec.Angle -= 360.0f;
  if (Rec.Angle < 0.0f) Rec.Angle += 360.0f;
}

void TPlayer::PitchUp(float strength) {
  StartEngineIfOff();
  const float dt = match_.Dt;
  Rec.Angle += dt * Rec.Direction * Rec.Speed * strength / 0.03f + Rec.TurnBoost * Rec.Direction * dt;
  if (Rec.TurnBoost >= -5.0f && Rec.TurnBoost < 5.0f) Rec.TurnBoost += 0.01f * dt * Rec.Speed * strength / 0.03f;
  // Turning through straight down stops there, so a held control cannot spin the nose round.
  if ((Rec.Angle > 270.0f && Rec.PrevAngle <= 270.0f && Rec.Direction < 0.0f) ||
      (Rec.Angle < 270.0f && Rec.PrevAngle >= 270.0f && Rec.Direction > 0.0f)) {
    Rec.Angle = 270.0f;
  }
  AfterPitch(Rec.LastTurn == 2, 1);
}

void TPlayer::PitchDown(float strength) {
  StartEngineIfOff();
  const float dt = match_.Dt;
  Rec.Angle -= dt * Rec.Direction * Rec.Speed * strength / 0.03f + Rec.TurnBoost * Rec.Direction * dt;
  if (Rec.TurnBoost >= -5.0f && Rec.TurnBoost < 5.0f) Rec.TurnBoost += 0.01f * dt * Rec.Speed * strength / 0.03f;
  if ((Rec.Angle < 270.0f && Rec.PrevAngle >= 270.0f && Rec.Direction < 0.0f) ||
      (Rec.Angle > 270.0f && Rec.PrevAngle <= 270.0f && Rec.Direction > 0.0f)) {
    Rec.Angle = 270.0f;
  }
  AfterPitch(Rec.LastTurn == 1, 2);
}

void TPlayer::EndPitchInput() {
  if (!pitched_this_frame_ || !turn_kept_ || Rec.Dead) Rec.TurnBoost = 0.0f;
  pitched_this_frame_ = false;
  turn_kept_ = false;
}

void TPlayer::RespawnIfDue() {
  if (Rec.DeathTimer < 300) return;
  // A collision that left lives: the aircraft comes back as damaged as it was. A mine blast also
  // reaches wrecks and may take those lives after all; coming back with none would leave an
  // aircraft that can neither fly (no lives, no top speed) nor be hit, for the rest of the match.
  if (Rec.KeepDamage && Rec.Lives > 0) {
    Rec.KeepDamage = 0;
    Reset(false);
  } else {
    Rec.KeepDamage = 0;
    Rec.Lives = kMaxLives;
    std::memset(Rec.Projectiles, 0xFF, sizeof Rec.Projectiles);
    Rec.ProjectileCount = 0;
    Reset(true);
    Rec.DebrisLast = -1;
  }
}

void TPlayer::ThrowPart(int32_t part) {
  TDebris& d = Rec.Debris[part];
  d.X = Rec.X;
  d.Y = Rec.Y;
  d.VX = static_cast<float>(Random() * 0.04 - 0.02);
  d.VY = static_cast<float>(Random() * 0.04);
  d.Part = part;
}

void TPlayer::BreakOffPart() {
  // The first life lost breaks off part 1 of the body, the second part 2, and so on.
  const int32_t index = 8 - Rec.Lives;
  if (index < 0 || index >= KX_DEBRIS_CAPACITY) return;
  Rec.DebrisLast = index;
  ThrowPart(index);
}

void TPlayer::CountHit() {
  ++Rec.HitStreak;
  if (Rec.HitStreak >= (60 - Rec.FireInterval) / 3 && Rec.FireInterval > kTopFireInterval) {
    Rec.FireInterval -= 10;
    Rec.HitStreak = 0;
    if (Rec.FireInterval == kTopFireInterval) Rec.RapidFireTimer = kRapidFireTicks;
  }
}

void TPlayer::StopEngineSound() {
  TSound& sound = *match_.Media.Sound;
  if (engine_playback_ != 0 && sound.PlaybackIn(Rec.EngineChannel) == engine_playback_) {
    sound.StopChannel(Rec.EngineChannel);
  }
  engine_playback_ = 0;
}

void TMatchContext::SetStep(float dt) {
  Dt = dt;
  TickFraction += dt > 0.0f ? static_cast<double>(dt) : 0.0;
  const double whole = std::floor(TickFraction);
  TickFraction -= whole;
  Ticks = whole < 2e9 ? static_cast<int32_t>(whole) : 2000000000;
}
