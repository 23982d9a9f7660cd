// match_scenes.cpp: see match_scenes.h.
#include "tests/support/match_scenes.h"

#include "game/world.h"
#include "game/globals.h"

namespace match_scenes {
namespace {

struct Pose {
  float x, y, angle;
};
// One pose per seat for seats 0 to 3; the loops below stop at 4, so any further seat keeps its
// state.
constexpr Pose kPoses[4] = {{-3.0f, 0.5f, 20.0f}, {2.5f, 1.5f, 200.0f}, {-0.5f, -1.5f, 340.0f}, {1.0f, 2.6f, 150.0f}};

void Aircraft() {
  for (int s = 0; s <= World->Match.LastSeat && s < 4; ++s) {
    TPlayerRecord& r = World->Match.Seats[static_cast<size_t>(s)]->Rec;
    r.X = kPoses[s].x;
    r.Y = kPoses[s].y;
    r.Angle = kPoses[s].angle;
    r.Speed = 0.03f;
    r.EngineOn = 1;
    r.ProtectTimer = 0;
    // Clearing the projectile count first means Bullets and Missile add to empty lists.
    r.ProjectileCount = 0;
  }
  World->Match.Clouds.Empty();
  for (int c = 0; c < 7; ++c) World->Match.Clouds.AddCloud();
  // Seven clouds at X -7, -5, and so on up to 5.
  for (int c = 0; c < 7; ++c) World->Match.Clouds.CloudList[static_cast<size_t>(c)].X = -7.0f + 2.0f * static_cast<float>(c);
}

void Bullets(int per_seat) {
  for (int s = 0; s <= World->Match.LastSeat && s < 4; ++s) {
    TPlayer& p = *World->Match.Seats[static_cast<size_t>(s)];
    for (int b = 0; b < per_seat; ++b) {
      // Bullets string out ahead along x: 0.35, 0.80, 1.25 and onward, with y offsets 0, 0.1, 0.2
      // repeating.
      const float t = 0.35f + 0.45f * static_cast<float>(b);
      p.AddProjectile(KX_PROJECTILE_BULLET, 0, p.Rec.Angle, p.Rec.Color, p.Rec.X + t, p.Rec.Y + 0.1f * static_cast<float>(b % 3), 0.0f);
    }
  }
}

void Missile(int seat, float x, float y, float angle) {
  TPlayer& p = *World->Match.Seats[static_cast<size_t>(seat)];
  p.AddProjectile(KX_PROJECTILE_MISSILE, 0, angle, p.Rec.Color, x, y, 0.0f);
  // The last entry of the list is the projectile just added, whose lifetime is set here.
  p.Rec.Projectiles[p.Rec.ProjectileCount - 1].Lifetime = 1500.0f;
  // Its trail: the puffs it left behind over the last ticks.
  for (int k = 1; k <= 8; ++k) {
    p.AddProjectile(KX_PROJECTILE_PARTICLE, 2, angle + 180.0f, p.Rec.Color, x - 0.12f * static_cast<float>(k), y, 0.0f);
    // Puffs sit 0.12 apart behind the missile, their timers running from 90 for the nearest to 20
    // for the eighth.
    p.Rec.Projectiles[p.Rec.ProjectileCount - 1].Timer = 100.0f - 10.0f * static_cast<float>(k);
  }
}

void Blast(int seat, float x, float y, float timer) {
  TPlayer& p = *World->Match.Seats[static_cast<size_t>(seat)];
  p.AddProjectile(KX_PROJECTILE_MISSILE, 0, 0.0f, p.Rec.Color, x, y, 0.0f);
  TProjectile& blast = p.Rec.Projectiles[p.Rec.ProjectileCount - 1];
  blast.Timer = timer;
  // A missile with the given timer and a lifetime of 0.
  blast.Lifetime = 0.0f;
}

void Bonuses(int count) {
  // The count is set directly, so it must not exceed the item capacity; items step 0.8 from -3.8,
  // and the kind cycles through i % 9.
  World->Match.ItemCount = count;
  for (int i = 0; i < count; ++i) {
    World->Match.Items[static_cast<size_t>(i)] =
        TItemRecord{-3.8f + 0.8f * static_cast<float>(i), -3.0f, 0, 0, 35.0f * static_cast<float>(i),
                    static_cast<uint8_t>(i % 9), {}, 900};
  }
}

}  // namespace

void Ordinary() {
  Aircraft();
  Bullets(5);
  Missile(0, -1.5f, 1.0f, 10.0f);
  Missile(1, 1.0f, -0.5f, 190.0f);
  Bonuses(5);
}

// Calls Missile and Blast for seats 2 and 3, so the match needs at least four seats.
void Busy() {
  Aircraft();
  Bullets(10);
  Missile(0, -1.5f, 1.0f, 10.0f);
  Missile(1, 1.0f, -0.5f, 190.0f);
  Missile(2, 3.0f, 0.0f, 100.0f);
  Missile(3, -3.5f, -2.0f, 45.0f);
  Blast(0, 1.5f, 0.5f, 60.0f);
  Blast(2, -2.0f, -1.0f, 30.0f);
  Bonuses(10);
}

}  // namespace match_scenes
