// player.cpp: creating an aircraft, its pitch controls, and its per-frame update.
#include "game/field.h"
#include "game/player.h"

#include <cstddef>
#include <cstring>

#include "game/arith.h"
#include "game/globals.h"
#include "game/sound.h"
#include "game/world.h"
#include "platform/settings_table.h"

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

// --- Flight -----------------------------------------------------------------------------------

void TPlayer::StartEngineIfOff() {
  if (Rec.EngineOn == 0) {
    const int32_t pan = kx::Round(static_cast<double>(Rec.X) * 20.0);
    Rec.EngineChannel = Sound->Play(0, true, World->EngineSounds[static_cast<size_t>(Rec.Seat & 3)], pan);
    engine_playback_ = Sound->PlaybackIn(Rec.EngineChannel);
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
  const float dt = World->Dt;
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
  const float dt = World->Dt;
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
    Rec.Lives = kStartLives;
    std::memset(Rec.Projectiles, 0xFF, sizeof Rec.Projectiles);
    Rec.ProjectileCount = 0;
    Reset(true);
    Rec.DebrisLast = -1;
  }
}

void TPlayer::Update() {
  TWorld& world = *World;
  const float dt = world.Dt;
  if (!world.MatchStopped) {
    if (Rec.Landed) {
      Rec.RepairTimer += world.Ticks;
    } else {
      Rec.RepairTimer = 0;
    }
    world.UpdateContacts();
    if (Rec.RepairTimer >= 300) {
      Rec.RepairTimer -= 300;
      if (Rec.Landed && Rec.Lives < 8) {
        ++Rec.Lives;
        if (Rec.DebrisLast >= 0 && Rec.DebrisLast < KX_DEBRIS_CAPACITY) Rec.Debris[Rec.DebrisLast].Part = -1;
        Rec.DebrisLast = 8 - Rec.Lives;
      }
    }
    Rec.X += Rec.VX * dt;
    Rec.Y += Rec.VY * dt;
    if (Rec.Lives < 3 && Rec.SmokeTimer <= 0) {
      AddProjectile(KX_PROJECTILE_PARTICLE, 0, Rec.Angle + 180.0f, 0, Rec.X, Rec.Y, 0.0f);
      Rec.SmokeTimer += world.Graphics == platform::kGraphLow ? 100 : 5;
    }

    // Projectiles move in whole ticks, each followed by a hit test, so that a fast bullet cannot
    // pass through an aircraft during a long frame; the remainder (negative when the step was
    // rounded up) comes last.
    const int32_t whole_ticks = kx::Round(dt);
    float remainder = dt;
    for (int32_t n = 0; n < whole_ticks; ++n) {
      StepProjectiles(1.0f, false);
      for (int32_t k = 0; k <= world.LastSeat; ++k) {
        if (k != Rec.Seat) CheckHits(k);
      }
      remainder -= 1.0f;
    }
    StepProjectiles(remainder, true);
    for (int32_t k = 0; k <= world.LastSeat; ++k) {
      if (k != Rec.Seat) CheckHits(k);
    }

    if (Rec.ProtectTimer > 0) {
      Rec.ProtectTimer -= world.Ticks;
      if (Rec.ProtectTimer < 0) Rec.ProtectTimer = 0;
    }
    Rec.SmokeTimer -= world.Ticks;
    if (Rec.SmokeTimer < 0) Rec.SmokeTimer = 0;

    for (int32_t i = 0; i <= Rec.DebrisLast && i < KX_DEBRIS_CAPACITY; ++i) {
      TDebris& d = Rec.Debris[i];
      if (d.Y < field::kGroundY) {
        d.Y = field::kJustBelowGround;  // it lies on the ground
      } else {
        d.X += d.VX * dt;
        d.Y += d.VY * dt;
        d.VY -= 0.0007f * dt;
        d.Spin += 1.0f * dt;
      }
    }

    if (!Rec.Dead) {
      Rec.VX = static_cast<float>(kx::CosDegrees(Rec.Angle) * Rec.Speed);
      Rec.VY = static_cast<float>(kx::SinDegrees(Rec.Angle) * Rec.Speed) - Rec.Sink;
      // Diving accelerates faster.
      const float a = Rec.VY >= 0.0f ? 0.0001f : 0.0001f - 0.01f * Rec.VY;
      const float bonus = Rec.BonusTimers[KX_BONUS_SPEED] > 0 ? 0.02f : 0.0f;
      if (Rec.Lives >= 3) {
        if (Rec.EngineOn && Rec.Speed < 0.03f + bonus) Rec.Speed += a * dt;
        if (Rec.Speed >= 0.03f + bonus) Rec.Speed -= 0.001f;
      } else {
        // A badly damaged aircraft cannot reach full speed: 0.01 per life left.
        const float top = static_cast<float>(Rec.Lives) * 0.01f + bonus;
        if (Rec.Speed > top) Rec.Speed = top;
        if (Rec.EngineOn && Rec.Speed < top) Rec.Speed += a * dt;
      }
      if (!Rec.EngineOn) Rec.Speed -= kx::Sign(Rec.Speed) * 0.0001f;
    } else {
      Rec.VY -= 0.001f * dt;
      Rec.VX = 0.0f;
      Rec.DeathTimer += world.Ticks;
      RespawnIfDue();
    }

    Rec.FireCooldown -= dt;
    if (Rec.FireCooldown < 0.0f) {
      Rec.FireCooldown = 0.0f;
      if (Rec.RequestedWeapon == -2) Rec.RequestedWeapon = -1;
    }
    if (Rec.FireCooldown == 0.0f && Rec.RequestedWeapon >= 0 && Rec.RequestedWeapon < KX_WEAPON_COUNT &&
        Rec.RequestedWeapon != Rec.Weapon) {
      Sound->PlayEffect(kSoundWeaponChanged, Rec.X);
      Rec.Weapon = Rec.RequestedWeapon;
      Rec.FireCooldown = 20.0f;
      Rec.RequestedWeapon = -2;
    }

    if (Rec.X > field::kWrapX) Rec.X -= 2.0f * field::kWrapX;
    if (Rec.X < -field::kWrapX) Rec.X += 2.0f * field::kWrapX;
    // Below the ground: the next contact pass decides between a landing and a crash.
    if (Rec.Y < field::kGroundY) Rec.Y = field::kJustBelowGround;

    if (Rec.Sink > 0.0f) {
      Rec.Sink -= 0.0001f * dt;
      if (Rec.Sink < 0.0f) Rec.Sink = 0.0f;
    }
    for (int32_t& timer : Rec.BonusTimers) {
      timer -= world.Ticks;
      if (timer < 0) timer = 0;
    }
    UpdateProjectileTimers();
    if (Rec.RapidFireTimer > 0.0f) {
      Rec.RapidFireTimer -= dt;
      if (Rec.RapidFireTimer <= 0.0f) {
        Rec.FireInterval = 20;
        Rec.HitStreak = 0;
      }
    }
  }
  Draw();
  if (Rec.EngineOn) Sound->SetPan(Rec.EngineChannel, engine_playback_, kx::PanAt(Rec.X));
}

void TPlayer::StopEngineSound() {
  if (engine_playback_ != 0 && Sound->PlaybackIn(Rec.EngineChannel) == engine_playback_) {
    Sound->StopChannel(Rec.EngineChannel);
  }
  engine_playback_ = 0;
}
