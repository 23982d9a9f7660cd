// test_hits.cpp: projectile hits, the rapid-fire streak, collisions, the frag limit and the bonuses.
#include <cstring>

#include "tests/match_fixture.h"

namespace {

using HitTest = MatchTest;

// Seat 0's projectile of `type` placed right on seat 1.
void PlaceOnSeat1(int32_t type) {
  TPlayer& shooter = *World->Match.Seats[0];
  const TPlayerRecord& target = World->Match.Seats[1]->Rec;
  // Clearing the count first makes the new projectile the only one, at index 0. The callers'
  // ProjectileCount and Projectiles[0] checks rely on that.
  shooter.Rec.ProjectileCount = 0;
  // Pointing left, so that of a sword's five segments only the first reaches the target.
  shooter.AddProjectile(type, 0, 180.0f, shooter.Rec.Color, target.X + 0.3f, target.Y - 0.2f, 0.0f);
}

TEST_F(HitTest, EachProjectileCostsItsLivesFragsAndSpeed) {
  struct Case {
    const char* what;
    int32_t type;
    int32_t lives_lost;
    bool stays_as_blast;
  };
  const Case cases[] = {
      {"bullet", KX_PROJECTILE_BULLET, 1, false},
      {"sword segment", KX_PROJECTILE_SWORD, 1, false},
      {"missile", KX_PROJECTILE_MISSILE, 2, true},
      {"mine", KX_PROJECTILE_MINE, 6, true},
  };
  for (const Case& c : cases) {
    // The cases share one fixture, so seat 1's damage and seat 0's frags and streak are reset each
    // time to make the expected numbers hold.
    Seat(1).Reset(true);
    // Starting at -1 means DebrisLast ends equal to the lives lost: 1 for a bullet, 6 for a mine.
    Rec(1).DebrisLast = -1;
    Rec(1).Lives = 8;
    Rec(0).Frags = 0;
    Rec(0).HitStreak = 0;
    Fly(0, -4.0f, 2.0f, 0.0f, 0.03f);
    Fly(1, 1.0f, 0.5f, 180.0f, 0.03f);
    PlaceOnSeat1(c.type);
    Seat(0).CheckHits(1);
    const TPlayerRecord& t = Rec(1);
    EXPECT_EQ(t.Lives, 8 - c.lives_lost) << c.what;
    EXPECT_EQ(Rec(0).Frags, c.lives_lost) << c.what;
    // Each life lost takes 0.01 of speed. A mine leaves 0.03 - 0.06 = -0.03; a bullet leaves 0.02.
    EXPECT_NEAR(t.Speed, 0.03f - 0.01f * static_cast<float>(c.lives_lost), 1e-6f) << c.what;
    EXPECT_EQ(t.Sink, 0.01f) << c.what;
    EXPECT_EQ(t.DebrisLast, c.lives_lost) << c.what;
    for (int part = 1; part <= c.lives_lost; ++part) EXPECT_EQ(t.Debris[part].Part, part) << c.what;
    EXPECT_EQ(Rec(0).HitStreak, 1) << c.what;
    // Missiles and mines are not removed on a hit. They stay in place as a missile-type blast with
    // timer 100 at the target's X, and a second CheckHits shows the blast does no further damage.
    if (c.stays_as_blast) {
      ASSERT_EQ(Rec(0).ProjectileCount, 1) << c.what;
      const TProjectile& blast = Rec(0).Projectiles[0];
      EXPECT_EQ(blast.Type, KX_PROJECTILE_MISSILE) << c.what;
      EXPECT_EQ(blast.Timer, 100.0f) << c.what;
      EXPECT_EQ(blast.X, t.X) << c.what;
      Seat(0).CheckHits(1);  // a blast hits nothing more
      EXPECT_EQ(t.Lives, 8 - c.lives_lost) << c.what;
    } else {
      // A bullet is used up, leaving 0. Only the first of a sword's five segments reaches the
      // target, so four remain.
      EXPECT_EQ(Rec(0).ProjectileCount, c.type == KX_PROJECTILE_SWORD ? 4 : 0) << c.what;
    }
  }
}

TEST_F(HitTest, ShieldProtectionAndWrecksLetProjectilesThrough) {
  struct Case {
    const char* what;
    int32_t shield, protect;
    uint8_t dead;
  };
  const Case cases[] = {{"shield", 300, 0, 0}, {"protection", 0, 300, 0}, {"wreck", 0, 0, 1}};
  for (const Case& c : cases) {
    // All three guards are set in every case, so each case overwrites whatever the previous one
    // left. The projectile must survive untouched, which the count of 1 confirms.
    Fly(1, 1.0f, 0.5f, 180.0f, 0.03f);
    Rec(1).Lives = 8;
    Rec(1).BonusTimers[KX_BONUS_SHIELD] = c.shield;
    Rec(1).ProtectTimer = c.protect;
    Rec(1).Dead = c.dead;
    Rec(1).Dying = c.dead;
    PlaceOnSeat1(KX_PROJECTILE_BULLET);
    Seat(0).CheckHits(1);
    EXPECT_EQ(Rec(1).Lives, 8) << c.what;
    EXPECT_EQ(Rec(0).ProjectileCount, 1) << c.what;
  }
}

// With no lives left there is nothing to take. The hit still uses up the bullet and adds to the
// streak, but gives no frag.
TEST_F(HitTest, AHitOnAnAircraftWithoutLivesCountsForTheStreakOnly) {
  Fly(1, 1.0f, 0.5f, 180.0f, 0.03f);
  Rec(1).Lives = 0;
  Rec(1).Dying = 1;
  PlaceOnSeat1(KX_PROJECTILE_BULLET);
  Seat(0).CheckHits(1);
  EXPECT_EQ(Rec(0).Frags, 0);
  EXPECT_EQ(Rec(0).HitStreak, 1);
  EXPECT_EQ(Rec(0).ProjectileCount, 0);
}

TEST_F(HitTest, HitStreaksRaiseTheRapidFireLevelToTheTopForATime) {
  struct Case {
    int32_t interval, hits_needed;
  };
  // Each row gives the hits one rapid-fire level needs: at interval 50, three hits lower it to 40;
  // at 20, thirteen hits reach the top, 10. Each level-up clears the streak.
  const Case cases[] = {{50, 3}, {40, 6}, {30, 10}, {20, 13}};
  TPlayer& p = Seat(0);
  for (const Case& c : cases) {
    p.Rec.FireInterval = c.interval;
    p.Rec.HitStreak = 0;
    for (int hit = 1; hit < c.hits_needed; ++hit) p.CountHit();
    EXPECT_EQ(p.Rec.FireInterval, c.interval) << c.interval;
    p.CountHit();
    EXPECT_EQ(p.Rec.FireInterval, c.interval - 10) << c.interval;
    EXPECT_EQ(p.Rec.HitStreak, 0);
  }
  // Reaching the top level starts a 2000 timer; one more hit at 10 changes nothing.
  EXPECT_EQ(p.Rec.RapidFireTimer, 2000.0f);
  p.CountHit();
  EXPECT_EQ(p.Rec.FireInterval, 10);  // no level above the top
  Fly(0, 0.0f, 0.0f, 0.0f, 0.03f);
  // A timer of 1 runs out on the next Update, which drops one level, from 10 back to 20, and
  // clears the streak.
  p.Rec.RapidFireTimer = 1.0f;
  p.Update();
  EXPECT_EQ(p.Rec.FireInterval, 20);
  EXPECT_EQ(p.Rec.HitStreak, 0);
}

TEST_F(HitTest, CollidingAircraftBothDieAndKeepTheirRemainingLives) {
  Fly(0, 0.0f, 0.0f, 0.0f, 0.03f);
  Fly(1, 0.3f, 0.2f, 180.0f, 0.03f);
  Rec(0).FireInterval = 30;
  Rec(1).FireInterval = 30;
  World->Match.UpdateContacts();
  for (int s = 0; s < 2; ++s) {
    const TPlayerRecord& r = Rec(s);
    EXPECT_EQ(r.Dead, 1) << s;
    EXPECT_GE(r.Lives, 4) << s;  // 0 to 4 lives lost
    EXPECT_EQ(r.KeepDamage, 1) << s;
    EXPECT_EQ(r.FireInterval, 30) << s;  // no rapid-fire level lost
    EXPECT_EQ(r.Frags, 0) << s;
  }
  const int32_t lives = Rec(0).Lives;
  // Three hundred updates bring the wreck back to life. Because KeepDamage is set, it keeps the
  // lives it had and reappears at X = -4.
  for (int tick = 0; tick < 300; ++tick) Seat(0).Update();
  EXPECT_EQ(Rec(0).Dead, 0);
  EXPECT_EQ(Rec(0).Lives, lives);
  EXPECT_EQ(Rec(0).X, -4.0f);
}

TEST_F(HitTest, NoCollisionWithCollisionsOffAndNoDamageToTheShielded) {
  World->Match.Collisions = 0;
  Fly(0, 0.0f, 0.0f, 0.0f, 0.03f);
  Fly(1, 0.3f, 0.2f, 180.0f, 0.03f);
  World->Match.UpdateContacts();
  EXPECT_EQ(Rec(0).Dead, 0);
  EXPECT_EQ(Rec(1).Dead, 0);

  // The aircraft still overlap from the first call, so this call sees the same contact. Only the
  // unshielded seat 1 dies.
  World->Match.Collisions = 1;
  Rec(0).BonusTimers[KX_BONUS_SHIELD] = 100;
  World->Match.UpdateContacts();
  EXPECT_EQ(Rec(0).Dead, 0);
  EXPECT_EQ(Rec(1).Dead, 1);
}

TEST_F(HitTest, ReachingTheFragLimitEndsTheMatchAtOnce) {
  // With a limit of 1, the single bullet hit below gives seat 0 its first frag, which ends the
  // match in the same CheckHits call.
  World->Match.MatchFragLimit = 1;
  Fly(0, -4.0f, 2.0f, 0.0f, 0.03f);
  Fly(1, 1.0f, 0.5f, 180.0f, 0.03f);
  PlaceOnSeat1(KX_PROJECTILE_BULLET);
  Seat(0).CheckHits(1);
  EXPECT_EQ(World->Match.MatchStopped, 1);
  EXPECT_EQ(World->Match.ShowPlaces, 1);
  EXPECT_EQ(World->Match.RankSeat[0], 0);
  EXPECT_EQ(World->Match.RankFrags[0], 1);
  TPlayerRecord before;
  // A byte copy of the whole record is taken. After the propeller angle is copied back into it,
  // memcmp shows Update changed nothing else.
  std::memcpy(&before, &Rec(1), sizeof before);
  Seat(1).Update();  // frozen from the next update on: only the drawn propeller still turns
  EXPECT_NE(before.PropellerAngle, Rec(1).PropellerAngle);
  before.PropellerAngle = Rec(1).PropellerAngle;
  EXPECT_EQ(std::memcmp(&before, &Rec(1), sizeof before), 0);
}

using BonusTest = MatchTest;

TEST_F(BonusTest, EachKindGivesItsEffectToTheAircraftThatFliesThrough) {
  struct Case {
    uint8_t kind;
    void (*check)(const TPlayerRecord&);
  };
  const Case cases[] = {
      {KX_BONUS_SPEED, [](const TPlayerRecord& r) { EXPECT_EQ(r.BonusTimers[0], 1500); }},
      {KX_BONUS_SHIELD, [](const TPlayerRecord& r) { EXPECT_EQ(r.BonusTimers[1], 2000); }},
      {KX_BONUS_ROCKETS, [](const TPlayerRecord& r) { EXPECT_EQ(r.Ammo[KX_WEAPON_ROCKETS], 5); }},
      {KX_BONUS_RAPID_FIRE, [](const TPlayerRecord& r) {
         EXPECT_EQ(r.FireInterval, 10);
         EXPECT_EQ(r.HitStreak, 0);
         EXPECT_EQ(r.RapidFireTimer, 2000.0f);
       }},
      {KX_BONUS_SWORD, [](const TPlayerRecord& r) { EXPECT_EQ(r.Ammo[KX_WEAPON_SWORD], 20); }},
      {KX_BONUS_TELEPORT, [](const TPlayerRecord& r) { EXPECT_EQ(r.Ammo[KX_WEAPON_TELEPORT], 2); }},
      {KX_BONUS_MINES, [](const TPlayerRecord& r) { EXPECT_EQ(r.Ammo[KX_WEAPON_MINES], 2); }},
      {KX_BONUS_REPAIR, [](const TPlayerRecord& r) {
         EXPECT_EQ(r.Lives, 7);
         EXPECT_EQ(r.DebrisLast, 1);
         for (int part = 2; part <= 4; ++part) EXPECT_EQ(r.Debris[part].Part, -1) << part;
       }},
      {KX_BONUS_LANDING, [](const TPlayerRecord& r) { EXPECT_EQ(r.LandingTolerance, 3.0f); }},
  };
  for (const Case& c : cases) {
    Seat(0).Reset(true);
    TPlayerRecord& r = Rec(0);
    r.Ammo[KX_WEAPON_ROCKETS] = 2;
    r.Ammo[KX_WEAPON_SWORD] = r.Ammo[KX_WEAPON_TELEPORT] = r.Ammo[KX_WEAPON_MINES] = 0;
    r.FireInterval = 20;
    r.HitStreak = 2;
    r.LandingTolerance = 0.0f;
    r.Lives = 4;
    r.DebrisLast = 4;
    for (int part = 1; part <= 4; ++part) r.Debris[part].Part = part;
    Fly(0, 1.0f, -2.8f, 0.0f, 0.03f);
    World->Match.ItemCount = 2;
    // Item 0 at (1.3, -3.0) lies within reach of the aircraft at (1.0, -2.8). Item 1 at (-2.0,
    // -3.0) is out of reach, so it stays and shifts down to index 0, keeping its lifetime of 700.
    World->Match.Items[0] = TItemRecord{1.3f, -3.0f, 0, 0, 0, c.kind, {}, 1000};
    World->Match.Items[1] = TItemRecord{-2.0f, -3.0f, 0, 0, 0, KX_BONUS_SPEED, {}, 700};
    World->Match.UpdateContacts();
    c.check(r);
    ASSERT_EQ(World->Match.ItemCount, 1) << int(c.kind);
    EXPECT_EQ(World->Match.Items[0].Lifetime, 700);  // the other moved forward
  }
}

TEST_F(BonusTest, NothingIsPickedUpWhileProtectedOrWithTheEngineOff) {
  for (int variant = 0; variant < 2; ++variant) {
    Fly(0, 1.0f, -2.8f, 0.0f, 0.03f);
    // Variant 0 blocks pickup through protection and variant 1 through the engine being off.
    // Either one leaves the item in place and the shield timer at 0.
    if (variant == 0) Rec(0).ProtectTimer = 10;
    if (variant == 1) Rec(0).EngineOn = 0;
    World->Match.ItemCount = 1;
    World->Match.Items[0] = TItemRecord{1.0f, -3.0f, 0, 0, 0, KX_BONUS_SHIELD, {}, 1000};
    World->Match.UpdateContacts();
    EXPECT_EQ(World->Match.ItemCount, 1) << variant;
    EXPECT_EQ(Rec(0).BonusTimers[KX_BONUS_SHIELD], 0) << variant;
  }
}

TEST_F(BonusTest, SaferLandingStopsGrowingAt84Degrees) {
  Fly(0, 1.0f, -2.8f, 0.0f, 0.03f);
  for (int n = 0; n < 30; ++n) {
    // A pickup removes the item, so it is put back before each of the thirty contacts. That is
    // more than enough pickups to reach the 84-degree cap.
    World->Match.ItemCount = 1;
    World->Match.Items[0] = TItemRecord{1.0f, -3.0f, 0, 0, 0, KX_BONUS_LANDING, {}, 1000};
    World->Match.UpdateContacts();
  }
  EXPECT_EQ(Rec(0).LandingTolerance, 84.0f);
}

}  // namespace
