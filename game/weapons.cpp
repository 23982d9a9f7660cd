// weapons.cpp: the five weapons and the projectile list they fill.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/arith.h"
#include "game/field.h"
#include "game/player.h"
#include "game/random.h"
#include "game/sound.h"
#include "platform/settings_table.h"

namespace {

// Ticks before a weapon may fire or change again after use; the gun's is the fire interval.
constexpr float kCooldown[KX_WEAPON_COUNT] = {0.0f, 100.0f, 10.0f, 200.0f, 300.0f};
constexpr float kBulletSpeed = 0.39f;
constexpr float kMissileSpeed = 0.029f;
constexpr float kSteerDegreesPerTick = 2.0f;
constexpr int32_t kNoColor = 0xFFFFFF;  // random colours are drawn from 0..0xFFFFFE

constexpr int32_t kSmoke = 0;
constexpr int32_t kSpark = 1;
constexpr int32_t kTrail = 2;

bool OutsideField(const TProjectile& p) { return p.X < -5.0f || p.X > 5.0f || p.Y < -4.0f || p.Y > 4.0f; }

// Turns `p` by `degrees` toward the point (x, y): counterclockwise when the point lies less than
// half a turn counterclockwise of the heading (cos_a, sin_a), otherwise clockwise, also when it
// lies dead ahead or dead behind. The side comes from the sign of the cross product, which says
// the same as comparing the two directions in degrees without the cost of an arc tangent.
void SteerToward(TProjectile& p, double cos_a, double sin_a, float x, float y, float degrees) {
  const double cross = cos_a * (static_cast<double>(y) - p.Y) - sin_a * (static_cast<double>(x) - p.X);
  if (cross > 0.0) {
    p.Angle += degrees;
  } else {
    p.Angle -= degrees;
  }
  if (p.Angle > 360.0f) p.Angle -= 360.0f;
  if (p.Angle < 0.0f) p.Angle += 360.0f;
}

// Steering entries wrap round at the sides and bounce off the ground and the ceiling.
void ApplyEdgeRules(TProjectile& p) {
  if (p.X < -5.0f) {
    p.X = 5.0f;
  } else if (p.X > 5.0f) {
    p.X = -5.0f;
  }
  if (p.Y < field::kGroundY) {
    p.Y = field::kGroundY;
    p.Angle = 360.0f - p.Angle;
  } else if (p.Y > 3.0f) {
    p.Y = 3.0f;
    p.Angle = 360.0f - p.Angle;
  }
}

float TrailInterval(int32_t graphics) { return graphics > platform::kGraphLow ? 5.0f : 20.0f; }

}  // namespace

bool TPlayer::MineLaid() const {
  for (int32_t i = 0; i < Rec.ProjectileCount; ++i) {
    if (Rec.Projectiles[i].Type == KX_PROJECTILE_MINE) return true;
  }
  return false;
}

void TPlayer::FireWeapon() {
  if (Rec.ProtectTimer > 0 || Rec.Landed) return;
  const int32_t weapon = Rec.Weapon;
  if (weapon < 0 || weapon >= KX_WEAPON_COUNT) return;
  if (Rec.Ammo[weapon] != 0 || weapon == KX_WEAPON_MINES) {
    // The beam shows while the control is held, even while the sword cools down.
    if (weapon == KX_WEAPON_SWORD) Rec.SwordDrawn = 1;
    if (Rec.FireCooldown == 0.0f) {
      switch (weapon) {
        case KX_WEAPON_GUN:
          AddProjectile(KX_PROJECTILE_BULLET, 0, Rec.Angle, Rec.Color, Rec.X, Rec.Y, 0.0f);
          match_.Media.Sound->PlayEffect(kSoundGunShot, Rec.X);
          break;
        case KX_WEAPON_ROCKETS:
          AddProjectile(KX_PROJECTILE_MISSILE, 0, Rec.Angle, Rec.Color, Rec.X, Rec.Y, 0.0f);
          match_.Media.Sound->PlayEffect(kSoundRocketLaunched, Rec.X);
          break;
        case KX_WEAPON_SWORD:
          AddProjectile(KX_PROJECTILE_SWORD, 0, Rec.Angle, Rec.Color, Rec.X, Rec.Y, 0.0f);
          match_.Media.Sound->PlayEffect(kSoundSword, Rec.X);
          break;
        case KX_WEAPON_TELEPORT: {
          for (int n = 0; n < 20; ++n) {
            const int32_t angle = Random(360);
            const int32_t color = Random(kNoColor);
            AddProjectile(KX_PROJECTILE_PARTICLE, kSpark, static_cast<float>(angle), color, Rec.X, Rec.Y, 0.0f);
          }
          Rec.RequestedWeapon = KX_WEAPON_GUN;
          Rec.ProtectTimer = 1000;
          Rec.TeleportY = -3.1f;
          Rec.TeleportX = static_cast<float>(Random() * 8.0 - 4.0);
          Rec.X = Rec.TeleportX;
          Rec.Y = Rec.TeleportY;
          // Level on the ground, facing the way it flew; the next contact pass lands it.
          Rec.Angle = Rec.Angle > 90.0f && Rec.Angle < 270.0f ? 180.0f : 0.0f;
          break;
        }
        case KX_WEAPON_MINES: {
          int32_t mine = -1;
          for (int32_t i = 0; i < Rec.ProjectileCount && mine < 0; ++i) {
            if (Rec.Projectiles[i].Type == KX_PROJECTILE_MINE) mine = i;
          }
          if (mine >= 0) {
            DetonateMine(mine);
          } else if (Rec.Ammo[KX_WEAPON_MINES] > 0) {
            AddProjectile(KX_PROJECTILE_MINE, 0, 0.0f, Random(kNoColor), Rec.X, Rec.Y, 0.0f);
            match_.Media.Sound->PlayEffect(kSoundMineLaid, Rec.X);
            StartCooldown(100.0f);
          } else {
            Rec.RequestedWeapon = -1;
            NextWeapon();
          }
          break;
        }
      }
      if (weapon != KX_WEAPON_MINES) {
        StartCooldown(weapon == KX_WEAPON_GUN ? static_cast<float>(Rec.FireInterval) : kCooldown[weapon]);
      }
      if (Rec.Ammo[weapon] > 0) --Rec.Ammo[weapon];
    }
  }
  // Out of ammunition: back to the gun once the cooldown allows.
  if (Rec.Ammo[Rec.Weapon] == 0 && Rec.Weapon != KX_WEAPON_MINES) Rec.RequestedWeapon = KX_WEAPON_GUN;
}

void TPlayer::DetonateMine(int32_t index) {
  TProjectile& mine = Rec.Projectiles[index];
  mine.Type = KX_PROJECTILE_MISSILE;  // it shows and fades as a missile's blast
  match_.Media.Sound->PlayEffect(kSoundExplosion, Rec.X);
  StartCooldown(300.0f);
  mine.Timer = 100.0f;
  mine.Lifetime = 0.0f;
  // Detonating uses no ammunition: the decrement after firing takes this back.
  ++Rec.Ammo[KX_WEAPON_MINES];
  if (Rec.Ammo[KX_WEAPON_MINES] == 1) {
    Rec.RequestedWeapon = -1;
    NextWeapon();
  }
  TMatchContext& match = match_;
  const float mx = mine.X;
  const float my = mine.Y;
  for (int32_t s = 0; s <= match.LastSeat; ++s) {
    TPlayer& victim = *match.Seats[static_cast<size_t>(s)];
    const double d = std::hypot(static_cast<double>(victim.Rec.X) - mx, static_cast<double>(victim.Rec.Y) - my);
    if (d >= 3.0 || victim.Rec.ProtectTimer > 0) continue;
    // The blast ignores the shield and reaches wrecks as well.
    const int32_t repeats = kx::Round((3.0 - d) * 3.0);
    for (int32_t n = 0; n < repeats; ++n) {
      --victim.Rec.Lives;
      if (victim.Rec.Lives < 1) {
        victim.Rec.Lives = 0;
        victim.Rec.Dying = 1;
      } else {
        Rec.Frags += &victim == this ? -1 : 1;
        if (Rec.Frags >= match.MatchFragLimit) match.EndMatch();
        victim.BreakOffPart();
        victim.Rec.Speed -= 0.01f;
      }
    }
  }
  CountHit();
}

void TPlayer::StartCooldown(float ticks) {
  // Whatever part of the wait this frame has already covered is not waited again. A frame longer
  // than the whole wait leaves the weapon ready at once: one use a frame is the most there is.
  Rec.FireCooldown = std::max(ticks - cooldown_overrun_, 0.0f);
  cooldown_overrun_ = 0.0f;
}

void TPlayer::NextWeapon() {
  if (Rec.RequestedWeapon != -1) return;
  const int32_t current = Rec.Weapon;
  int32_t r = current + 1 >= KX_WEAPON_COUNT ? 0 : current + 1;
  // The gun never runs out, so the search always ends.
  while (Rec.Ammo[r] == 0 && !(r == KX_WEAPON_MINES && MineLaid())) r = r + 1 >= KX_WEAPON_COUNT ? 0 : r + 1;
  if (r == current) {
    r = -1;
    match_.Media.Sound->PlayEffect(kSoundRefused, Rec.X);
  }
  Rec.RequestedWeapon = r;
}

void TPlayer::SelectWeapon(int32_t weapon) {
  if (weapon < 0 || weapon >= KX_WEAPON_COUNT || weapon == Rec.Weapon) return;
  Rec.RequestedWeapon = weapon;
  if (Rec.Ammo[weapon] == 0 && !(weapon == KX_WEAPON_MINES && MineLaid())) Rec.RequestedWeapon = -1;
  if (Rec.RequestedWeapon == -1) match_.Media.Sound->PlayEffect(kSoundRefused, Rec.X);
}

void TPlayer::AddProjectile(int32_t type, int32_t kind, float angle, int32_t color, float x, float y, float z) {
  const int32_t entries = type == KX_PROJECTILE_SWORD ? 5 : 1;
  for (int32_t k = 1; k <= entries; ++k) {
    if (Rec.ProjectileCount >= KX_PROJECTILE_CAPACITY) return;
    TProjectile& p = Rec.Projectiles[Rec.ProjectileCount];
    p.X = x;
    p.Y = y;
    p.Z = z;
    p.Angle = angle;
    p.Type = type;
    p.Kind = kind;
    p.Color = color;
    p.Timer = 0.0f;
    p.Lifetime = 0.0f;
    p.TrailTimer = 0.0f;
    const double c = kx::CosDegrees(angle);
    const double s = kx::SinDegrees(angle);
    switch (type) {
      case KX_PROJECTILE_PARTICLE:
        if (kind == kSpark) {
          p.VX = static_cast<float>(c * Random() * 0.01);
          p.VY = static_cast<float>(s * Random() * 0.01);
          p.Timer = 300.0f;
        } else {
          // Smoke and trails start beside the aircraft, not on it.
          p.X = static_cast<float>(x + s * 0.18);
          p.Y = static_cast<float>(y - c * 0.18);
          p.VX = static_cast<float>(c * 0.0001);
          p.VY = static_cast<float>(s * 0.0001);
          p.Timer = kind == kSmoke ? kSmokePuffTicks : kTrailPuffTicks;
        }
        break;
      case KX_PROJECTILE_MISSILE:
        p.Lifetime = 2000.0f;
        p.TrailTimer = TrailInterval(match_.Graphics);
        break;
      case KX_PROJECTILE_SWORD:
        p.X = static_cast<float>(x + c * 0.39 * k);
        p.Y = static_cast<float>(y + s * 0.39 * k);
        break;
      case KX_PROJECTILE_MINE:
        p.VX = 0.0f;
        p.VY = 0.0f;
        p.Lifetime = 360.0f;
        break;
      default:
        break;
    }
    ++Rec.ProjectileCount;
  }
}

void TPlayer::RemoveProjectile(int32_t index) {
  if (index < 0 || index >= Rec.ProjectileCount) return;
  std::memmove(&Rec.Projectiles[index], &Rec.Projectiles[index + 1],
               sizeof(TProjectile) * static_cast<size_t>(Rec.ProjectileCount - index - 1));
  --Rec.ProjectileCount;
}

void TPlayer::StepProjectiles(float step, bool remainder_step) {
  TMatchContext& match = match_;
  for (int32_t i = Rec.ProjectileCount - 1; i >= 0; --i) {
    TProjectile& p = Rec.Projectiles[i];
    switch (p.Type) {
      case KX_PROJECTILE_BULLET:
        p.X += static_cast<float>(kx::CosDegrees(p.Angle) * kBulletSpeed * step);
        p.Y += static_cast<float>(kx::SinDegrees(p.Angle) * kBulletSpeed * step);
        break;
      case KX_PROJECTILE_PARTICLE:
        if (p.Kind == kSpark) {
          // A spark flies out, then turns back toward its aircraft and vanishes at the destination.
          const double c = kx::CosDegrees(p.Angle);
          const double s = kx::SinDegrees(p.Angle);
          p.VX += static_cast<float>(c * 0.0005 * step);
          p.VY += static_cast<float>(s * 0.0005 * step);
          p.X += p.VX * step;
          p.Y += p.VY * step;
          SteerToward(p, c, s, Rec.X, Rec.Y, kSteerDegreesPerTick * step);
          ApplyEdgeRules(p);
          if (std::fabs(p.X - Rec.TeleportX) < 0.2f && std::fabs(p.Y - Rec.TeleportY) < 0.2f) p.X = 10.0f;
        } else {
          p.X += p.VX * step;
          p.Y += p.VY * step;
          p.VY -= 0.00001f * step;
        }
        break;
      case KX_PROJECTILE_MISSILE:
        if (p.Timer == 0.0f) {
          // The nearest other aircraft within 10 units; with none, seat 0, which may be the owner.
          // Kept: a rocket fired with no one near turns on seat 0, and players play around it.
          // Distances compared squared: the same order without the roots.
          int32_t target = 0;
          double nearest = 10.0 * 10.0;
          for (int32_t s = 0; s <= match.LastSeat; ++s) {
            if (s == Rec.Seat) continue;
            const TPlayerRecord& other = match.Seats[static_cast<size_t>(s)]->Rec;
            const double dx = static_cast<double>(other.X) - p.X;
            const double dy = static_cast<double>(other.Y) - p.Y;
            const double d2 = dx * dx + dy * dy;
            if (d2 < nearest) {
              nearest = d2;
              target = s;
            }
          }
          const double c = kx::CosDegrees(p.Angle);
          const double s = kx::SinDegrees(p.Angle);
          p.X += static_cast<float>(c * kMissileSpeed * step);
          p.Y += static_cast<float>(s * kMissileSpeed * step);
          const TPlayerRecord& t = match.Seats[static_cast<size_t>(target)]->Rec;
          SteerToward(p, c, s, t.X, t.Y, kSteerDegreesPerTick * step);
          ApplyEdgeRules(p);
        }
        break;
      case KX_PROJECTILE_SWORD:
        // A segment lasts one frame: it is marked in its first remainder step and sent out of the
        // field in the next.
        if (remainder_step) {
          if (p.Lifetime > 0.0f) {
            p.X = 6.0f;
          } else {
            p.Lifetime = 1.0f;
          }
        }
        break;
      default:
        break;
    }
    if (OutsideField(p)) RemoveProjectile(i);
  }
}

void TPlayer::UpdateProjectileTimers() {
  const float dt = match_.Dt;
  for (int32_t i = Rec.ProjectileCount - 1; i >= 0; --i) {
    TProjectile& p = Rec.Projectiles[i];
    if (p.Type <= 0) continue;
    if (p.Type == KX_PROJECTILE_MISSILE) {
      // A puff every interval + 1 ticks. Kept: at 100 frames a second the frame that puffed did
      // not count down, and that is the trail players know; counted in game time, it is the same
      // trail at any frame rate. A frame longer than that owes more than one puff: they are laid
      // back along the missile's way, each as old as it would be, up to the age at which a puff
      // would have faded.
      p.TrailTimer = std::max(p.TrailTimer - dt, -1.0f - kTrailPuffTicks);
      while (p.TrailTimer <= -1.0f) {
        const float behind = -1.0f - p.TrailTimer;
        p.TrailTimer += TrailInterval(match_.Graphics) + 1.0f;
        float x = p.X;
        float y = p.Y;
        if (behind > 0.0f && p.Timer == 0.0f) {
          x -= static_cast<float>(kx::CosDegrees(p.Angle) * kMissileSpeed * behind);
          y -= static_cast<float>(kx::SinDegrees(p.Angle) * kMissileSpeed * behind);
        }
        // Appended at the end, beyond the entries this walk still has to visit.
        const int32_t count = Rec.ProjectileCount;
        AddProjectile(KX_PROJECTILE_PARTICLE, kTrail, p.Angle + 180.0f, Rec.Color, x, y, 0.0f);
        if (behind > 0.0f && Rec.ProjectileCount > count) Rec.Projectiles[count].Timer -= behind;
      }
    }
    // `p` stays valid: an append never moves the entries before it.
    if (p.Lifetime > 0.0f && p.Timer == 0.0f) {
      p.Lifetime -= dt;
      if (p.Lifetime <= 0.0f) {
        if (p.Type == KX_PROJECTILE_MINE) {
          p.Lifetime = 360.0f;  // a mine only starts a new cycle
        } else {
          RemoveProjectile(i);
          continue;
        }
      }
    }
    if (p.Timer > 0.0f) {
      p.Timer -= dt;
      if (p.Timer <= 0.0f) RemoveProjectile(i);
    }
  }
}
