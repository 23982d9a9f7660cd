// contacts.cpp: everything that costs or gives an aircraft lives, frags or bonuses — projectile
// hits, bonus pickup, collisions, the ground and the ceiling — and the death step.
#include <algorithm>

#include "assets/unit3ds.h"
#include "game/arith.h"
#include "game/field.h"
#include "game/match.h"
#include "game/player.h"
#include "game/random.h"
#include "game/sound.h"

namespace {

void LoseLife(TPlayer& shooter, TPlayer& target) {
  --target.Rec.Lives;
  ++shooter.Rec.Frags;
  target.BreakOffPart();
}

}  // namespace

void TPlayer::CheckHits(int32_t seat) {
  TMatchContext& match = match_;
  TPlayer& target = *match.Seats[static_cast<size_t>(seat)];
  TPlayerRecord& t = target.Rec;
  if (t.ProtectTimer > 0) return;
  for (int32_t i = Rec.ProjectileCount - 1; i >= 0; --i) {
    TProjectile& p = Rec.Projectiles[i];
    // Shields, wrecks, blasts and particles let projectiles through.
    if (p.Type < 0 || !kx::Touch(p.X, p.Y, t.X, t.Y) || t.Dead || t.BonusTimers[KX_BONUS_SHIELD] != 0 ||
        p.Timer != 0.0f || p.Type == KX_PROJECTILE_PARTICLE) {
      continue;
    }
    if (t.Lives > 0) {
      LoseLife(*this, target);
      if (p.Type == KX_PROJECTILE_MINE) {
        // A mine flown into costs six lives in all, and then blasts like a missile.
        p.Type = KX_PROJECTILE_MISSILE;
        for (int n = 0; n < 4; ++n) {
          if (t.Lives > 0) {
            LoseLife(*this, target);
            t.Speed -= 0.01f;
          } else {
            t.Lives = 0;
            t.Dying = 1;
          }
        }
      }
      if (p.Type == KX_PROJECTILE_MISSILE) {
        if (t.Lives > 0) {
          LoseLife(*this, target);
          t.Speed -= 0.01f;
        } else {
          t.Dying = 1;
        }
        match.Media.Sound->PlayEffect(kSoundExplosion, t.X);
        p.X = t.X;
        p.Y = t.Y;
        p.Timer = 100.0f;
        p.Lifetime = 0.0f;
      }
      if (t.Lives == 0) t.Dying = 1;
      t.Speed -= 0.01f;
      t.Sink = 0.01f;
    }
    CountHit();
    if (Rec.Frags >= match.MatchFragLimit) match.EndMatch();
    if (p.Type != KX_PROJECTILE_MISSILE) RemoveProjectile(i);
  }
}

namespace {

void ApplyBonus(TPlayerRecord& a, uint8_t kind) {
  switch (kind) {
    case KX_BONUS_SPEED:
      a.BonusTimers[KX_BONUS_SPEED] += 1500;
      break;
    case KX_BONUS_SHIELD:
      a.BonusTimers[KX_BONUS_SHIELD] += 2000;
      break;
    case KX_BONUS_ROCKETS:
      a.Ammo[KX_WEAPON_ROCKETS] += 3;
      break;
    case KX_BONUS_RAPID_FIRE:
      if (a.FireInterval > TPlayer::kTopFireInterval) a.FireInterval -= 10;
      a.HitStreak = 0;
      if (a.FireInterval == TPlayer::kTopFireInterval) a.RapidFireTimer = TPlayer::kRapidFireTicks;
      break;
    case KX_BONUS_SWORD:
      a.Ammo[KX_WEAPON_SWORD] += 20;
      break;
    case KX_BONUS_TELEPORT:
      a.Ammo[KX_WEAPON_TELEPORT] += 2;
      break;
    case KX_BONUS_MINES:
      a.Ammo[KX_WEAPON_MINES] += 2;
      break;
    case KX_BONUS_REPAIR:
      if (a.Lives < TPlayer::kMaxLives) {
        for (int n = 0; n < 3; ++n) {
          a.Lives = std::min(a.Lives + 1, TPlayer::kMaxLives);
          if (a.DebrisLast >= 0 && a.DebrisLast < KX_DEBRIS_CAPACITY) a.Debris[a.DebrisLast].Part = -1;
          a.DebrisLast = 8 - a.Lives;
        }
      }
      break;
    case KX_BONUS_LANDING:
      if (a.LandingTolerance < 83.0f) a.LandingTolerance += 3.0f;
      break;
    default:
      break;
  }
}

bool LevelTouchdown(float angle, float tolerance) {
  return (angle > 173.0f - tolerance && angle < 187.0f + tolerance) || angle > 353.0f - tolerance ||
         angle < 7.0f + tolerance;
}

}  // namespace

void TMatch::UpdateContacts() {
  for (int32_t i = 0; i <= LastSeat; ++i) {
    TPlayerRecord& a = Seats[static_cast<size_t>(i)]->Rec;

    // Re-reading the count after each pickup: the item that slides into slot j waits for the
    // next pass. Kept: two bonuses touched at once are picked up in two passes, as they always were.
    for (int32_t j = 0; j < ItemCount; ++j) {
      const TItemRecord& item = Items[static_cast<size_t>(j)];
      if (a.ProtectTimer == 0 && !a.Dead && a.EngineOn == 1 && kx::Touch(item.X, item.Y, a.X, a.Y)) {
        ApplyBonus(a, item.Kind);
        RemoveItem(j);
        Media.Sound->PlayEffect(kSoundBonus, a.X);
      }
    }

    for (int32_t j = 0; j <= LastSeat; ++j) {
      const TPlayerRecord& b = Seats[static_cast<size_t>(j)]->Rec;
      if (a.ProtectTimer == 0 && b.ProtectTimer == 0 && a.BonusTimers[KX_BONUS_SHIELD] == 0 && i != j &&
          !b.Dead && Collisions && kx::Touch(a.X, a.Y, b.X, b.Y)) {
        if (!a.Dying) Media.Sound->PlayEffect(kSoundExplosion, a.X);
        const int32_t losses = Random(5);
        for (int32_t n = 0; n < losses; ++n) {
          --a.Lives;
          if (a.Lives < 1) {
            a.Lives = 0;
            a.Dying = 1;
          } else {
            Seats[static_cast<size_t>(i)]->BreakOffPart();
            a.Speed -= 0.01f;
          }
        }
        // Both die; one with lives left comes back with them.
        if (a.Lives > 0) {
          a.KeepDamage = 1;
          a.Dying = 1;
        }
      }
      if (a.Y < field::kGroundY && !a.Dying) {
        if (LevelTouchdown(a.Angle, a.LandingTolerance)) {
          if (a.Angle > 180.0f && a.Angle < 270.0f) a.Angle = 180.0f;
          if (a.Angle > 270.0f && a.Angle < 360.0f) a.Angle = 0.0f;
          a.Y = field::kGroundY;
          if (a.EngineOn) a.Landed = 1;
        } else {
          a.HitStreak -= 2;
          a.Frags -= 3;
          Media.Sound->PlayEffect(kSoundExplosion, a.X);
          a.Dying = 1;
          a.Y = field::kGroundY;
          if (!a.KeepDamage) a.Lives = 0;
          if (a.HitStreak < 0) a.HitStreak = 0;
        }
      }
      if (a.Y > field::kCeilingY) {
        if (!a.Dying) {
          a.HitStreak -= 2;
          a.Frags -= 3;
          Media.Sound->PlayEffect(kSoundExplosion, a.X);
        }
        if (a.HitStreak < 0) a.HitStreak = 0;
        a.Dying = 1;
        a.Lives = 0;
      }
    }
  }

  for (int32_t i = 0; i <= LastSeat; ++i) {
    TPlayerRecord& a = Seats[static_cast<size_t>(i)]->Rec;
    if (!a.Dying || a.Dead) continue;
    a.Dead = 1;
    if (!a.KeepDamage && a.FireInterval < 50) {
      a.FireInterval += 10;  // one rapid-fire level is lost
      a.HitStreak = 0;
    }
    a.FireCooldown = static_cast<float>(a.FireInterval);
    // An engine that never started in this life has no channel of its own: the slot it names
    // may by now be another aircraft's engine.
    if (a.EngineOn) Seats[static_cast<size_t>(i)]->StopEngineSound();
    if (!a.KeepDamage) {
      a.Lives = 0;
      // Every part not yet broken off falls. A model of more than 18 objects would need more
      // records than there are: its pieces stop at the last one.
      const T3DModel* model = AircraftModels[static_cast<size_t>(i) & 3].get();
      const int32_t objects = model ? model->ObjectCount() : 0;
      const int32_t last = std::min(objects, KX_DEBRIS_CAPACITY - 1);
      for (int32_t m = a.DebrisLast + 1; m <= last; ++m) {
        a.Reserved48700 = 0;
        Seats[static_cast<size_t>(i)]->ThrowPart(m);
      }
      a.DebrisLast = std::min(objects + 1, KX_DEBRIS_CAPACITY - 1);
    }
  }
}
