// test_weapons.cpp: firing, ammunition, cooldowns and weapon changes, and how each kind of
// projectile moves and ends.
#include <cmath>

#include "tests/match_fixture.h"

namespace {

using WeaponTest = MatchTest;

// Seat 1 is parked out of harm's way in the top right corner, unprotected.
void ParkSeat1() {
  // Writes seat 1's record directly instead of calling Fly, so only its position and protection
  // change and its angle and speed stay as the fixture left them.
  TPlayerRecord& r = World->Match.Seats[1]->Rec;
  r.X = 4.4f;
  r.Y = 3.0f;
  r.ProtectTimer = 0;
}

TEST_F(WeaponTest, TheGunFiresOneBulletPerFireInterval) {
  ParkSeat1();
  Fly(0, -3.0f, -1.0f, 0.0f, 0.03f);
  TPlayer& p = Seat(0);
  // The shot leaves the gun's count at -1, so firing never spends it, and the fire cooldown is set
  // in the same call.
  p.FireWeapon();
  ASSERT_EQ(p.Rec.ProjectileCount, 1);
  EXPECT_EQ(p.Rec.Projectiles[0].Type, KX_PROJECTILE_BULLET);
  EXPECT_EQ(p.Rec.Projectiles[0].Color, 0x0000FF);
  EXPECT_EQ(p.Rec.FireCooldown, 50.0f);
  EXPECT_EQ(p.Rec.Ammo[KX_WEAPON_GUN], -1);
  // A second call while FireCooldown is still 50 adds nothing, which is why ProjectileCount stays
  // 1.
  p.FireWeapon();  // still cooling down
  EXPECT_EQ(p.Rec.ProjectileCount, 1);
  // One update at the fixture's step of 1 tick moves the bullet 0.39 along X, because its angle is
  // 0.
  p.Update();
  EXPECT_NEAR(p.Rec.Projectiles[0].X, -3.0f + 0.39f, 1e-5f);  // 0.39 a tick
}

TEST_F(WeaponTest, TheLastRocketLeavesAndTheGunComesBackAfterTheCooldown) {
  ParkSeat1();
  Fly(0, -3.0f, -1.0f, 0.0f, 0.03f);
  TPlayer& p = Seat(0);
  p.Rec.Weapon = KX_WEAPON_ROCKETS;
  p.Rec.Ammo[KX_WEAPON_ROCKETS] = 1;
  p.FireWeapon();
  ASSERT_EQ(p.Rec.ProjectileCount, 1);
  EXPECT_EQ(p.Rec.Projectiles[0].Type, KX_PROJECTILE_MISSILE);
  EXPECT_EQ(p.Rec.Projectiles[0].Lifetime, 2000.0f);
  EXPECT_EQ(p.Rec.Ammo[KX_WEAPON_ROCKETS], 0);
  // Spending the last rocket queues a change to the gun, but the change waits for the 100-tick
  // cooldown to run out.
  EXPECT_EQ(p.Rec.RequestedWeapon, KX_WEAPON_GUN);
  EXPECT_EQ(p.Rec.FireCooldown, 100.0f);
  // After 99 ticks 1 tick of cooldown is left, so the weapon is still rockets; the 100th update
  // makes the change.
  for (int tick = 0; tick < 99; ++tick) p.Update();
  EXPECT_EQ(p.Rec.Weapon, KX_WEAPON_ROCKETS);
  p.Update();
  EXPECT_EQ(p.Rec.Weapon, KX_WEAPON_GUN);
  // The change sets its own 20-tick cooldown and marks RequestedWeapon -2; 21 more ticks clear it
  // back to -1.
  EXPECT_EQ(p.Rec.FireCooldown, 20.0f);
  EXPECT_EQ(p.Rec.RequestedWeapon, -2);
  for (int tick = 0; tick < 21; ++tick) p.Update();
  EXPECT_EQ(p.Rec.RequestedWeapon, -1);  // one change per cooldown
}

TEST_F(WeaponTest, MinesAreLaidAndDetonatedInTurn) {
  ParkSeat1();
  TPlayer& p = Seat(0);
  Fly(0, -3.0f, 0.0f, 0.0f, 0.03f);
  p.Rec.Weapon = KX_WEAPON_MINES;
  p.Rec.Ammo[KX_WEAPON_MINES] = 2;
  struct Step {
    const char* what;
    int32_t ammo_after;
    float cooldown_after;
    int32_t requested_after;
  };
  const Step steps[] = {
      {"lay", 1, 100.0f, -1},
      {"detonate", 1, 300.0f, -1},
      {"lay the second", 0, 100.0f, -1},
      {"detonate the last, then change", 0, 300.0f, KX_WEAPON_GUN},
  };
  // The count of fire calls so far: even means the next call lays a mine, odd means it detonates
  // one.
  int laid = 0;
  for (const Step& s : steps) {
    p.Rec.FireCooldown = 0.0f;
    // Laying at X -3 and detonating from X 3 puts the owner 6 units from the mine, twice the blast
    // reach of 3 shown in the next test.
    p.Rec.X = laid % 2 == 0 ? -3.0f : 3.0f;  // the owner keeps out of its own blast
    p.FireWeapon();
    ++laid;
    EXPECT_EQ(p.Rec.Ammo[KX_WEAPON_MINES], s.ammo_after) << s.what;
    EXPECT_EQ(p.Rec.FireCooldown, s.cooldown_after) << s.what;
    EXPECT_EQ(p.Rec.RequestedWeapon, s.requested_after) << s.what;
  }
  // The owner still has 8 lives, so neither blast touched it.
  EXPECT_EQ(p.Rec.Lives, 8);
  // Each detonation leaves a blast entry: a missile with Timer 100 and Lifetime 0. No mine may be
  // left in the list.
  int blasts = 0;
  for (int i = 0; i < p.Rec.ProjectileCount; ++i) {
    const TProjectile& e = p.Rec.Projectiles[i];
    if (e.Type == KX_PROJECTILE_MISSILE && e.Timer == 100.0f && e.Lifetime == 0.0f) ++blasts;
    EXPECT_NE(e.Type, KX_PROJECTILE_MINE);
  }
  EXPECT_EQ(blasts, 2);
}

TEST_F(WeaponTest, AMineBlastRepeatsItsDamageByDistance) {
  struct Case {
    float distance;
    int32_t lives_after, frags_after;
    bool dying;
  };
  const Case cases[] = {
      {0.0f, 0, 7, true},    // 9 repeats: more than any aircraft's lives
      {1.5f, 4, 4, false},   // (3 - 1.5) * 3 = 4.5, rounded to even: 4
      {2.5f, 6, 2, false},   // 1.5 rounds to 2
      {2.9f, 8, 0, false},   // 0.3 rounds to 0, yet the hit counts
      {3.0f, 8, 0, false},   // out of reach
  };
  for (const Case& c : cases) {
    // Both seats are reset on every pass, so lives, frags and speed start over and no case sees
    // the one before it.
    Seat(0).Reset(true);
    Seat(1).Reset(true);
    Rec(0).ProjectileCount = 0;
    Rec(0).Frags = 0;
    Rec(0).HitStreak = 0;
    Rec(1).Lives = 8;
    // The owner sits at (-4, 3), 5 units from the mine at the origin, outside the blast reach of
    // 3.
    Fly(0, -4.0f, 3.0f, 0.0f, 0.03f);
    Fly(1, 0.0f + c.distance, 0.0f, 0.0f, 0.03f);
    Rec(1).BonusTimers[KX_BONUS_SHIELD] = 500;  // the shield does not stop a blast
    // A mine already lies in the list, so the FireWeapon below detonates it instead of laying a
    // new one.
    Seat(0).AddProjectile(KX_PROJECTILE_MINE, 0, 0.0f, 0, 0.0f, 0.0f, 0.0f);
    Rec(0).Weapon = KX_WEAPON_MINES;
    Rec(0).Ammo[KX_WEAPON_MINES] = 1;
    Rec(0).FireCooldown = 0.0f;
    Seat(0).FireWeapon();
    EXPECT_EQ(Rec(1).Lives, c.lives_after) << c.distance;
    EXPECT_EQ(Rec(0).Frags, c.frags_after) << c.distance;
    EXPECT_EQ(Rec(1).Dying, c.dying ? 1 : 0) << c.distance;
    // Each frag the blast scores takes 0.01 off the victim's speed. At 1.5 units there are 4
    // frags, so the speed is 0.03 - 0.04.
    EXPECT_NEAR(Rec(1).Speed, 0.03f - 0.01f * static_cast<float>(c.frags_after), 1e-6f) << c.distance;
    // HitStreak rises by exactly one per blast, however many repeats there are, even at 2.9 units
    // where the repeats round to zero.
    EXPECT_EQ(Rec(0).HitStreak, 1) << c.distance;
  }
}

TEST_F(WeaponTest, AMissileHomesOnTheNearestOtherSeatWithinTenUnits) {
  struct Case {
    float seat1_x, seat1_y;
    float expected_angle;
  };
  // The missile flies right from the top left corner; the owner is above it. Seat 1 below and to
  // the right turns it down when near enough; out of reach the missile turns toward its owner.
  const Case cases[] = {
      {0.0f, -3.0f, 358.0f},
      {4.4f, -3.0f, 2.0f},
  };
  // The missile starts at (-4.9, 2.9). Seat 1 at (0, -3) is about 7.67 away, within 10, so the
  // missile turns down to 358. At (4.4, -3) it is about 11.01 away, so the missile turns 2 degrees
  // toward its owner instead.
  for (const Case& c : cases) {
    Rec(0).ProjectileCount = 0;
    Fly(0, -4.4f, 3.4f, 0.0f, 0.03f);
    Fly(1, c.seat1_x, c.seat1_y, 0.0f, 0.03f);
    Seat(0).AddProjectile(KX_PROJECTILE_MISSILE, 0, 0.0f, 0, -4.9f, 2.9f, 0.0f);
    Seat(0).StepProjectiles(1.0f, false);
    ASSERT_EQ(Rec(0).ProjectileCount, 1);
    // One tick moves a missile 0.029 along its angle, which is 0 before the step.
    EXPECT_NEAR(Rec(0).Projectiles[0].X, -4.9f + 0.029f, 1e-5f);
    EXPECT_EQ(Rec(0).Projectiles[0].Angle, c.expected_angle) << c.seat1_x;
  }
}

TEST_F(WeaponTest, SteeringEntriesWrapAtTheSidesAndBounceOffGroundAndCeiling) {
  ParkSeat1();  // the target of both missiles, up and to the left of them
  Fly(0, 0.0f, 0.0f, 0.0f, 0.03f);
  TPlayer& p = Seat(0);
  p.Rec.ProjectileCount = 0;
  p.AddProjectile(KX_PROJECTILE_MISSILE, 0, 0.0f, 0, 4.99f, 0.0f, 0.0f);
  p.AddProjectile(KX_PROJECTILE_MISSILE, 0, 300.0f, 0, 0.0f, -2.99f, 0.0f);
  p.StepProjectiles(1.0f, false);
  ASSERT_EQ(p.Rec.ProjectileCount, 2);
  // 4.99 + 0.029 passes the right edge at 5, and the entry reappears at exactly -5.
  EXPECT_EQ(p.Rec.Projectiles[0].X, -5.0f);  // out on the right, in on the left
  EXPECT_EQ(p.Rec.Projectiles[0].Angle, 2.0f);
  EXPECT_EQ(p.Rec.Projectiles[1].Y, -3.0f);
  // The second missile turns 2 degrees from 300 to 302, moves below -3, is held at Y -3, and its
  // angle is mirrored: 360 - 302 = 58.
  EXPECT_EQ(p.Rec.Projectiles[1].Angle, 58.0f);  // steered to 302, then reflected
}

TEST_F(WeaponTest, TheListHoldsAThousandEntriesAndWeaponsStillCostWhenFull) {
  ParkSeat1();
  Fly(0, 0.0f, 0.0f, 0.0f, 0.03f);
  TPlayer& p = Seat(0);
  p.Rec.ProjectileCount = 0;
  // 998 mines leave room for just two more entries out of 1000.
  for (int i = 0; i < 998; ++i) p.AddProjectile(KX_PROJECTILE_MINE, 0, 0.0f, 0, -4.0f, 3.5f, 0.0f);
  p.Rec.Weapon = KX_WEAPON_SWORD;
  p.Rec.Ammo[KX_WEAPON_SWORD] = 5;
  p.FireWeapon();
  EXPECT_EQ(p.Rec.ProjectileCount, 1000);  // two of the five segments found room
  EXPECT_EQ(p.Rec.Projectiles[999].Type, KX_PROJECTILE_SWORD);
  // The sword costs one unit per fire however many segments fit. The rocket below finds no room
  // but still spends ammunition and sets its 100-tick cooldown.
  EXPECT_EQ(p.Rec.Ammo[KX_WEAPON_SWORD], 4);
  p.Rec.Weapon = KX_WEAPON_ROCKETS;
  p.Rec.FireCooldown = 0.0f;
  p.FireWeapon();
  EXPECT_EQ(p.Rec.ProjectileCount, 1000);
  EXPECT_EQ(p.Rec.Ammo[KX_WEAPON_ROCKETS], 1);
  EXPECT_EQ(p.Rec.FireCooldown, 100.0f);
}

TEST_F(WeaponTest, SwordSegmentsLastOneOrTwoUpdates) {
  struct Case {
    float dt;
    int32_t after_first, after_second;
  };
  const Case cases[] = {{1.0f, 0, 0}, {0.4f, 5, 0}};
  for (const Case& c : cases) {
    ParkSeat1();
    Fly(0, -3.0f, 0.0f, 90.0f, 0.0f);
    TPlayer& p = Seat(0);
    p.Rec.ProjectileCount = 0;
    p.Rec.Weapon = KX_WEAPON_SWORD;
    p.Rec.Ammo[KX_WEAPON_SWORD] = 20;
    p.Rec.FireCooldown = 0.0f;
    p.FireWeapon();
    ASSERT_EQ(p.Rec.ProjectileCount, 5);
    // At angle 90 the segments lie straight up from the nose at Y 0, 0.39 apart: 0.39, 0.78, and
    // so on up to 1.95.
    for (int k = 1; k <= 5; ++k) EXPECT_NEAR(p.Rec.Projectiles[k - 1].Y, 0.39f * static_cast<float>(k), 1e-5f);
    EXPECT_EQ(p.Rec.SwordDrawn, 1);
    EXPECT_EQ(p.Rec.FireCooldown, 10.0f);
    EXPECT_EQ(p.Rec.Ammo[KX_WEAPON_SWORD], 19);
    // At a step of 1 the segments are gone after the first update. At 0.4 they survive one update
    // and are gone after the second, 0.8 ticks in.
    World->Match.SetStep(c.dt);
    p.Update();
    EXPECT_EQ(p.Rec.ProjectileCount, c.after_first) << c.dt;
    p.Update();
    EXPECT_EQ(p.Rec.ProjectileCount, c.after_second) << c.dt;
    // The step is set back to 1 so the next case and the rest of the test run at one tick per
    // update.
    World->Match.SetStep(1.0f);
  }
}

TEST_F(WeaponTest, TheTeleportJumpsToTheGroundLeavingSparksBehind) {
  ParkSeat1();
  Fly(0, -2.0f, 1.0f, 120.0f, 0.03f);
  TPlayer& p = Seat(0);
  p.Rec.ProjectileCount = 0;
  p.Rec.Weapon = KX_WEAPON_TELEPORT;
  p.Rec.Ammo[KX_WEAPON_TELEPORT] = 2;
  p.FireWeapon();
  ASSERT_EQ(p.Rec.ProjectileCount, 20);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(p.Rec.Projectiles[i].Type, KX_PROJECTILE_PARTICLE);
    EXPECT_EQ(p.Rec.Projectiles[i].Kind, 1);
    // The sparks all start at the old X of -2, where the aircraft was, and the aircraft moves to
    // the ground at Y -3.1.
    EXPECT_EQ(p.Rec.Projectiles[i].X, -2.0f);
    EXPECT_EQ(p.Rec.Projectiles[i].Timer, 300.0f);
  }
  EXPECT_GE(p.Rec.X, -4.0f);
  EXPECT_LT(p.Rec.X, 4.0f);
  EXPECT_EQ(p.Rec.X, p.Rec.TeleportX);
  EXPECT_EQ(p.Rec.Y, -3.1f);
  EXPECT_EQ(p.Rec.Angle, 180.0f);
  EXPECT_EQ(p.Rec.ProtectTimer, 1000);
  EXPECT_EQ(p.Rec.Ammo[KX_WEAPON_TELEPORT], 1);
  // The teleport requests the gun even though one teleport charge is left.
  EXPECT_EQ(p.Rec.RequestedWeapon, KX_WEAPON_GUN);
  EXPECT_EQ(p.Rec.FireCooldown, 200.0f);
  // Every spark is gone within its 300 ticks, most by reaching the destination first.
  for (int tick = 0; tick < 300 && p.Rec.ProjectileCount > 0; ++tick) p.Update();
  EXPECT_EQ(p.Rec.ProjectileCount, 0);
}

TEST_F(WeaponTest, ChangingWeaponsNeedsAmmunitionOrALaidMine) {
  TPlayer& p = Seat(0);
  Fly(0, 0.0f, 0.0f, 0.0f, 0.03f);
  p.Rec.Ammo[KX_WEAPON_ROCKETS] = 0;
  p.NextWeapon();  // only the gun is loaded
  EXPECT_EQ(p.Rec.RequestedWeapon, -1);
  p.Rec.Ammo[KX_WEAPON_TELEPORT] = 1;
  p.NextWeapon();
  EXPECT_EQ(p.Rec.RequestedWeapon, KX_WEAPON_TELEPORT);
  // -2 blocks any further change, so NextWeapon leaves it as it is.
  p.Rec.RequestedWeapon = -2;
  p.NextWeapon();  // a change was just made: nothing
  EXPECT_EQ(p.Rec.RequestedWeapon, -2);

  p.SelectWeapon(KX_WEAPON_SWORD);
  EXPECT_EQ(p.Rec.RequestedWeapon, -1);
  p.SelectWeapon(KX_WEAPON_MINES);
  EXPECT_EQ(p.Rec.RequestedWeapon, -1);
  p.Rec.ProjectileCount = 0;
  // With a mine lying in the list, selecting mines succeeds even though their ammunition is zero.
  p.AddProjectile(KX_PROJECTILE_MINE, 0, 0.0f, 0, 0.0f, 0.0f, 0.0f);
  p.SelectWeapon(KX_WEAPON_MINES);  // no mines left, but one lies there to detonate
  EXPECT_EQ(p.Rec.RequestedWeapon, KX_WEAPON_MINES);
}

TEST_F(WeaponTest, NothingFiresWhileLandedOrProtected) {
  struct Case {
    const char* what;
    bool landed;
    int32_t protect;
  };
  const Case cases[] = {{"landed", true, 0}, {"protected", false, 100}};
  for (const Case& c : cases) {
    TPlayer& p = Seat(0);
    Fly(0, 0.0f, -3.0f, 0.0f, 0.03f);
    p.Rec.ProjectileCount = 0;
    p.Rec.Landed = c.landed ? 1 : 0;
    p.Rec.ProtectTimer = c.protect;
    p.Rec.Weapon = KX_WEAPON_SWORD;
    p.Rec.Ammo[KX_WEAPON_SWORD] = 20;
    p.Rec.FireCooldown = 0.0f;
    p.FireWeapon();
    // Being landed or protected blocks the whole shot: no segment, no drawn sword, and no
    // ammunition spent.
    EXPECT_EQ(p.Rec.ProjectileCount, 0) << c.what;
    EXPECT_EQ(p.Rec.SwordDrawn, 0) << c.what;
    EXPECT_EQ(p.Rec.Ammo[KX_WEAPON_SWORD], 20) << c.what;
  }
}

}  // namespace
