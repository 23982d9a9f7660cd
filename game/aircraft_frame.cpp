// aircraft_frame.cpp: one frame of an aircraft: its timers, the contact pass, its projectiles with
// their hit tests, the flight model or the falling wreck, the weapon change and the field's edges,
// then its drawing. It sits above the rest of the aircraft's code, which it calls in turn.
#include <algorithm>
#include <cstddef>

#include "game/arith.h"
#include "game/field.h"
#include "game/player.h"
#include "game/sound.h"
#include "platform/settings_table.h"

namespace {

// Any speed settles within a thousand ticks of the speed rules (from standing to full speed
// takes 300), so a frame that covers more runs only that many: a stall of hours costs no more.
constexpr int32_t kMostSpeedTicks = 1000;
constexpr int32_t kSmokeTicks = static_cast<int32_t>(TPlayer::kSmokePuffTicks);

}  // namespace

void TPlayer::Update() {
  TMatchContext& match = match_;
  const float dt = match.Dt;
  if (!match.MatchStopped) {
    if (Rec.Landed) {
      Rec.RepairTimer += match.Ticks;
    } else {
      Rec.RepairTimer = 0;
    }
    // Kept: the whole contact pass runs inside every aircraft's update, so with four seats it runs
    // four times a frame, between this seat's repair count and its repair. Who wins a collision or
    // a pickup in a frame follows from it, and every match ever recorded was played this way.
    match.UpdateContacts();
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
    // A badly damaged aircraft smokes a puff every few ticks. A frame longer than that owes more
    // than one: they are laid back along the way the aircraft came, each as old as it would be.
    while (Rec.Lives < 3 && Rec.SmokeTimer <= 0) {
      const auto behind = static_cast<float>(-Rec.SmokeTimer);
      const int32_t count = Rec.ProjectileCount;
      AddProjectile(KX_PROJECTILE_PARTICLE, 0, Rec.Angle + 180.0f, 0, Rec.X - Rec.VX * behind, Rec.Y - Rec.VY * behind,
                    0.0f);
      if (behind > 0.0f && Rec.ProjectileCount > count) Rec.Projectiles[count].Timer -= behind;
      Rec.SmokeTimer += match.Graphics == platform::kGraphLow ? 100 : 5;
    }

    // Projectiles move in whole ticks, each followed by a hit test, so that a fast bullet cannot
    // pass through an aircraft during a long frame; the remainder (negative when the step was
    // rounded up) comes last.
    const int32_t whole_ticks = kx::Round(dt);
    float remainder = dt;
    for (int32_t n = 0; n < whole_ticks; ++n) {
      StepProjectiles(1.0f, false);
      for (int32_t k = 0; k <= match.LastSeat; ++k) {
        if (k != Rec.Seat) CheckHits(k);
      }
      remainder -= 1.0f;
    }
    StepProjectiles(remainder, true);
    for (int32_t k = 0; k <= match.LastSeat; ++k) {
      if (k != Rec.Seat) CheckHits(k);
    }

    if (Rec.ProtectTimer > 0) {
      Rec.ProtectTimer -= match.Ticks;
      if (Rec.ProtectTimer < 0) Rec.ProtectTimer = 0;
    }
    // A smoke timer that runs out inside a frame keeps what it overran, so the puffs it owes come
    // next frame; one that was already out (no smoke) stays at 0. Owed for longer than a puff
    // lasts, a puff would already have faded.
    const int32_t smoke_before = Rec.SmokeTimer;
    Rec.SmokeTimer -= match.Ticks;
    if (Rec.SmokeTimer < 0) {
      Rec.SmokeTimer = smoke_before > 0 && Rec.Lives < 3 ? std::max(Rec.SmokeTimer, -kSmokeTicks) : 0;
    }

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
      // The speed rules act once for every whole tick of game time, as at the 100 frames a second
      // they were tuned at: the cap takes 0.001 off whenever the speed reaches it, and the
      // saw-tooth that makes sets the cruising speed. Scaled by the step instead, the tooth (and
      // with it the mean speed) would shrink and grow with the frame rate.
      const int32_t ticks = std::min(match.Ticks, kMostSpeedTicks);
      for (int32_t tick = 0; tick < ticks; ++tick) {
        if (Rec.Lives >= 3) {
          if (Rec.EngineOn && Rec.Speed < 0.03f + bonus) Rec.Speed += a;
          if (Rec.Speed >= 0.03f + bonus) Rec.Speed -= 0.001f;
        } else {
          // A badly damaged aircraft cannot reach full speed: 0.01 per life left.
          const float top = static_cast<float>(Rec.Lives) * 0.01f + bonus;
          if (Rec.Speed > top) Rec.Speed = top;
          if (Rec.EngineOn && Rec.Speed < top) Rec.Speed += a;
        }
        if (!Rec.EngineOn) Rec.Speed -= kx::Sign(Rec.Speed) * 0.0001f;
      }
    } else {
      Rec.VY -= 0.001f * dt;
      Rec.VX = 0.0f;
      Rec.DeathTimer += match.Ticks;
      RespawnIfDue();
    }

    // A cooldown that runs out inside a frame remembers by how much, so that a weapon used at once
    // waits that much less: held fire then keeps its rate in game time, where whole frames would
    // stretch each wait to the next frame (a fifth slower at 25 frames a second).
    const float cooldown_before = Rec.FireCooldown;
    Rec.FireCooldown -= dt;
    cooldown_overrun_ = 0.0f;
    if (Rec.FireCooldown < 0.0f) {
      if (cooldown_before > 0.0f) cooldown_overrun_ = -Rec.FireCooldown;
      Rec.FireCooldown = 0.0f;
      if (Rec.RequestedWeapon == -2) Rec.RequestedWeapon = -1;
    }
    if (Rec.FireCooldown == 0.0f && Rec.RequestedWeapon >= 0 && Rec.RequestedWeapon < KX_WEAPON_COUNT &&
        Rec.RequestedWeapon != Rec.Weapon) {
      match_.Media.Sound->PlayEffect(kSoundWeaponChanged, Rec.X);
      Rec.Weapon = Rec.RequestedWeapon;
      StartCooldown(20.0f);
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
      timer -= match.Ticks;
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
  if (Rec.EngineOn) match_.Media.Sound->SetPan(Rec.EngineChannel, engine_playback_, kx::PanAt(Rec.X));
}

