// test_flight.cpp: the aircraft record, the pitch controls, the flight model, landing and crashing,
// repair, and the wreck's fall and respawn.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>

#include "assets/unit3ds.h"
#include "game/match.h"
#include "tools/writer_3ds.h"
#include "tests/match_fixture.h"

namespace {

TEST(AircraftRecord, CreationAndResetLeaveTheDocumentedValues) {
  TMatch match;
  TPlayer p(match, -1, 4.0f, -3.0f, 180.0f, 180.0f, 0x008000, 1);
  // Every projectile slot starts empty, marked by a Type of -1.
  for (const TProjectile& projectile : p.Rec.Projectiles) ASSERT_EQ(projectile.Type, -1);
  EXPECT_EQ(p.Rec.ProjectileCount, 0);
  EXPECT_EQ(p.Rec.Lives, 8);
  EXPECT_EQ(p.Rec.ProtectTimer, 500);
  EXPECT_EQ(p.Rec.FireInterval, 50);
  const int32_t ammo[5] = {-1, 2, 0, 0, 0};
  EXPECT_EQ(std::memcmp(p.Rec.Ammo, ammo, sizeof ammo), 0);
  EXPECT_EQ(p.Rec.DebrisLast, -1);
  EXPECT_EQ(p.Rec.EngineChannel, -1);
  EXPECT_EQ(p.Rec.RequestedWeapon, -1);
  EXPECT_EQ(p.Rec.Direction, -1.0f);
  EXPECT_EQ(p.Rec.X, 4.0f);
  EXPECT_EQ(p.Rec.Angle, 180.0f);
  EXPECT_EQ(p.Rec.IsBot, 0);

  p.Rec.Debris[2].Part = 2;
  p.Rec.DebrisLast = 2;
  // Reset(false) leaves the debris records alone, while Reset(true) zeroes them.
  p.Reset(false);
  EXPECT_EQ(p.Rec.DebrisLast, 2);
  EXPECT_EQ(p.Rec.Debris[2].Part, 2);
  p.Reset(true);
  EXPECT_EQ(p.Rec.DebrisLast, 0);  // the caller sets -1 when it means "none"
  EXPECT_EQ(p.Rec.Debris[2].Part, 0);
}

using FlightTest = MatchTest;

// Runs 150 frames of 10 ms each with W held, then 100 frames with no key held.
TEST_F(FlightTest, HoldingClimbTakesOffFromTheGround) {
  const TPlayerRecord& r = Rec(0);
  EXPECT_EQ(r.EngineOn, 0);
  // W is seat 0's climb: the engine starts, the aircraft rolls, then lifts its nose and climbs.
  for (int frame = 0; frame < 150; ++frame) world_.Frame(10, {0x57});
  EXPECT_EQ(r.EngineOn, 1);
  const float angle = r.Angle;
  EXPECT_GT(angle, 5.0f);
  EXPECT_LT(angle, 90.0f);
  for (int frame = 0; frame < 100; ++frame) world_.Frame(10);
  EXPECT_EQ(r.Angle, angle);  // released, the heading holds
  EXPECT_EQ(r.Dead, 0);
  EXPECT_GT(r.Speed, 0.01f);
  // The aircraft is now above the ground line at -3.0 that the landing tests use.
  EXPECT_GT(r.Y, -2.9f);
  EXPECT_EQ(Rec(1).EngineOn, 0);  // seat 1 was not touched
}

// Holding one control for 200 ticks brings TurnBoost to its cap of 2. A tick then turns 1 degree
// plus the boost.
TEST_F(FlightTest, TurnBoostGrowsWhileOneControlIsHeldAndResetsOtherwise) {
  TPlayer& p = Seat(0);
  Fly(0, 0.0f, 0.0f, 10.0f, 0.03f);
  for (int frame = 0; frame < 200; ++frame) {
    p.PitchUp(1.0f);
    p.EndPitchInput();
  }
  EXPECT_NEAR(p.Rec.TurnBoost, 2.0f, 1e-3f);
  const float before = p.Rec.Angle;
  p.PitchUp(1.0f);
  p.EndPitchInput();
  // The fmod keeps the difference right when the angle wraps past 360.
  EXPECT_NEAR(std::fmod(p.Rec.Angle - before + 360.0f, 360.0f), 3.0f, 1e-3f);  // 1 + 2 per tick

  struct Case {
    const char* what;
    bool up, down, dead;
  };
  const Case cases[] = {
      {"no control this frame", false, false, false},
      {"a reversal", false, true, false},
      {"both controls in one frame", true, true, false},
      {"a wreck", true, false, true},
  };
  for (const Case& c : cases) {
    // LastTurn 1 goes with PitchUp and 2 with PitchDown: the reversal case uses PitchDown after 1,
    // and the last check keeps the boost with PitchDown after 2.
    p.Rec.TurnBoost = 1.0f;
    p.Rec.LastTurn = 1;
    p.Rec.Dead = c.dead ? 1 : 0;
    if (c.up) p.PitchUp(1.0f);
    if (c.down) p.PitchDown(1.0f);
    p.EndPitchInput();
    EXPECT_EQ(p.Rec.TurnBoost, 0.0f) << c.what;
  }
  p.Rec.Dead = 0;
  p.Rec.TurnBoost = 1.0f;
  p.Rec.LastTurn = 2;
  p.PitchDown(1.0f);
  p.EndPitchInput();
  EXPECT_GT(p.Rec.TurnBoost, 1.0f);  // the same control again keeps it
}

TEST_F(FlightTest, TheNoseStopsAtStraightDownOnlyWhenTurningAgainstItsDirection) {
  struct Case {
    float direction, speed, start;
    bool up;
    float expected;
  };
  // A positive speed turns a seat's controls the usual way and passes 270; pushed backwards by
  // hits (negative speed) the turn runs the other way and stops at 270.
  const Case cases[] = {
      {1.0f, 0.03f, 269.5f, true, 270.5f},    {1.0f, 0.03f, 270.5f, false, 269.5f},
      {-1.0f, 0.03f, 270.5f, true, 269.5f},   {-1.0f, 0.03f, 269.5f, false, 270.5f},
      {1.0f, -0.03f, 270.5f, true, 270.0f},   {1.0f, -0.03f, 269.5f, false, 270.0f},
      {-1.0f, -0.03f, 269.5f, true, 270.0f},  {-1.0f, -0.03f, 270.5f, false, 270.0f},
  };
  TPlayer& p = Seat(0);
  for (const Case& c : cases) {
    Fly(0, 0.0f, 0.0f, c.start, c.speed);
    p.Rec.Direction = c.direction;
    // With no boost, a tick turns exactly 1 degree, which gives the half-degree expectations.
    p.Rec.TurnBoost = 0.0f;
    if (c.up) {
      p.PitchUp(1.0f);
    } else {
      p.PitchDown(1.0f);
    }
    p.EndPitchInput();
    EXPECT_NEAR(p.Rec.Angle, c.expected, 1e-4f)
        << "direction " << c.direction << " speed " << c.speed << " from " << c.start << (c.up ? " up" : " down");
  }
}

TEST_F(FlightTest, TheFieldWrapsAroundAtTheSides) {
  // Starting at 4.49, one tick at 0.03 reaches 4.52. That is past the edge at 4.5, so the aircraft
  // wraps by 9 to -4.48.
  Fly(0, 4.49f, 0.0f, 0.0f, 0.03f);
  Rec(0).VX = 0.03f;
  Seat(0).Update();
  EXPECT_NEAR(Rec(0).X, -4.48f, 1e-5f);
  EXPECT_EQ(Rec(0).Y, 0.0f);
}

TEST_F(FlightTest, TopSpeedFallsWithLivesAndRisesWithTheSpeedBonus) {
  struct Case {
    int32_t lives;
    float speed;
    bool bonus;
    float expected;
  };
  const Case cases[] = {
      {8, 0.03f, false, 0.029f},   // at full speed the engine holds it just below
      {8, 0.02f, false, 0.0201f},  // climbing level accelerates by 0.0001 a tick
      {2, 0.03f, false, 0.02f},    // two lives: slowed at once
      {2, 0.03f, true, 0.0301f},   // with the bonus the limit is 0.04
      {1, 0.03f, false, 0.01f},
      {8, 0.06f, true, 0.059f},
  };
  for (const Case& c : cases) {
    Fly(0, 0.0f, 0.0f, 0.0f, c.speed);
    Rec(0).Lives = c.lives;
    Rec(0).BonusTimers[KX_BONUS_SPEED] = c.bonus ? 100 : 0;
    Seat(0).Update();
    EXPECT_NEAR(Rec(0).Speed, c.expected, 1e-6f) << c.lives << " lives at " << c.speed << (c.bonus ? " with bonus" : "");
  }
}

TEST_F(FlightTest, TouchdownIsALandingOrACrashByAngleAndTolerance) {
  struct Case {
    float angle, tolerance;
    bool level;
    float angle_after;
  };
  const Case cases[] = {
      {185.0f, 0.0f, true, 180.0f}, {190.0f, 0.0f, false, 190.0f}, {190.0f, 6.0f, true, 180.0f},
      {355.0f, 0.0f, true, 0.0f},   {5.0f, 0.0f, true, 5.0f},      {350.0f, 0.0f, false, 350.0f},
      {7.0f, 0.0f, false, 7.0f},    {173.0f, 0.0f, false, 173.0f}, {174.0f, 0.0f, true, 174.0f},
      {200.0f, 15.0f, true, 180.0f},
  };
  for (const Case& c : cases) {
    // Each case starts from Reset(true), because a crash in the case before leaves the record dead
    // with no lives.
    Seat(0).Reset(true);
    Rec(0).Lives = 8;
    Rec(0).Frags = 0;
    // Placed just under the ground at -3.01; the contact step puts it back on -3.0. From the
    // table, 185 and 355 snap to level while 5 and 174 keep their angle. Without tolerance, 173,
    // 190, 350 and 7 crash; a tolerance of 6 or 15 lets 190 and 200 land.
    Fly(0, -2.0f, -3.01f, c.angle, 0.02f);
    Rec(0).LandingTolerance = c.tolerance;
    World->Match.UpdateContacts();
    const TPlayerRecord& r = Rec(0);
    EXPECT_EQ(r.Y, -3.0f) << c.angle;
    EXPECT_EQ(r.Angle, c.angle_after) << c.angle;
    if (c.level) {
      EXPECT_EQ(r.Landed, 1) << c.angle;
      EXPECT_EQ(r.Dead, 0) << c.angle;
      EXPECT_EQ(r.Frags, 0) << c.angle;
    } else {
      EXPECT_EQ(r.Landed, 0) << c.angle;
      EXPECT_EQ(r.Dead, 1) << c.angle;
      EXPECT_EQ(r.Lives, 0) << c.angle;
      // A crash empties the lives and costs 3 frags.
      EXPECT_EQ(r.Frags, -3) << c.angle;
    }
  }
  // With the engine off a level touchdown is not a landing.
  Seat(0).Reset(true);
  Fly(0, -2.0f, -3.01f, 0.0f, 0.0f);
  Rec(0).EngineOn = 0;
  World->Match.UpdateContacts();
  EXPECT_EQ(Rec(0).Landed, 0);
  EXPECT_EQ(Rec(0).Dead, 0);
}

TEST_F(FlightTest, FlyingAboveTheCeilingDestroysTheAircraft) {
  // Y 3.51 lies above the ceiling; the contact step destroys the aircraft and clears HitStreak.
  Fly(0, 0.0f, 3.51f, 90.0f, 0.03f);
  Rec(0).HitStreak = 1;
  World->Match.UpdateContacts();
  EXPECT_EQ(Rec(0).Dead, 1);
  EXPECT_EQ(Rec(0).Lives, 0);
  EXPECT_EQ(Rec(0).Frags, -3);
  EXPECT_EQ(Rec(0).HitStreak, 0);
}

TEST_F(FlightTest, ALandedAircraftRepairsOneLifeEvery300Ticks) {
  Fly(0, -4.0f, -3.0f, 0.0f, 0.0f);
  TPlayerRecord& r = Rec(0);
  r.Landed = 1;
  r.Lives = 5;
  r.DebrisLast = 3;
  for (int part = 1; part <= 3; ++part) r.Debris[part].Part = part;
  // 299 updates leave the lives as they are, and the 300th adds one. It also reattaches the last
  // debris part and lowers DebrisLast from 3 to 2.
  for (int tick = 0; tick < 299; ++tick) Seat(0).Update();
  EXPECT_EQ(r.Lives, 5);
  Seat(0).Update();
  EXPECT_EQ(r.Lives, 6);
  EXPECT_EQ(r.Debris[3].Part, -1);  // drawn attached again
  EXPECT_EQ(r.DebrisLast, 2);
  EXPECT_EQ(r.Landed, 1);
  Seat(0).PitchUp(1.0f);  // any pitch control ends the landing
  EXPECT_EQ(r.Landed, 0);
}

TEST_F(FlightTest, AWreckFallsAndRespawnsAfter300Ticks) {
  const int32_t objects = World->Match.AircraftModels[1]->ObjectCount();
  // The debris checks index up to objects + 1, so the model must have between 4 and 18 objects.
  ASSERT_GT(objects, 3);
  ASSERT_LE(objects, 18);
  struct Case {
    bool keep_damage;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    Seat(1).Reset(true);
    Rec(1).DebrisLast = -1;
    Fly(1, 1.0f, 1.0f, 180.0f, 0.03f);
    TPlayerRecord& r = Rec(1);
    r.Lives = c.keep_damage ? 3 : 1;
    r.FireInterval = 30;
    r.Dying = 1;
    r.KeepDamage = c.keep_damage ? 1 : 0;
    r.ProjectileCount = 0;
    // The mine shows which respawn empties the projectiles: it is gone after a full repair and
    // kept with KeepDamage.
    Seat(1).AddProjectile(KX_PROJECTILE_MINE, 0, 0.0f, 0, -4.0f, 2.0f, 0.0f);
    r.DebrisLast = 2;
    // With Dying set, the contact step makes the aircraft dead and either keeps its damage or
    // breaks it up.
    World->Match.UpdateContacts();  // the death step
    ASSERT_EQ(r.Dead, 1);
    if (c.keep_damage) {
      EXPECT_EQ(r.Lives, 3);
      EXPECT_EQ(r.FireInterval, 30);
      EXPECT_EQ(r.DebrisLast, 2);
    } else {
      EXPECT_EQ(r.Lives, 0);
      EXPECT_EQ(r.FireInterval, 40);  // one rapid-fire level lost
      EXPECT_EQ(r.DebrisLast, objects + 1);
      for (int m = 3; m <= objects; ++m) EXPECT_EQ(r.Debris[m].Part, m);
    }
    EXPECT_EQ(r.FireCooldown, static_cast<float>(r.FireInterval));

    float last_y = r.Y;
    // For 299 updates the wreck stays dead and never rises, with no sideways speed. The 300th
    // update respawns it at X 4, Y -3 and angle 180 with 500 ticks of protection.
    for (int tick = 1; tick < 300; ++tick) {
      Seat(1).Update();
      ASSERT_EQ(r.Dead, 1) << "tick " << tick;
      EXPECT_LE(r.Y, last_y);
      EXPECT_EQ(r.VX, 0.0f);
      last_y = r.Y;
    }
    EXPECT_EQ(r.Y, -3.01f);  // it lies on the ground
    Seat(1).Update();
    EXPECT_EQ(r.Dead, 0);
    EXPECT_EQ(r.X, 4.0f);
    EXPECT_EQ(r.Y, -3.0f);
    EXPECT_EQ(r.Angle, 180.0f);
    EXPECT_EQ(r.ProtectTimer, 500);
    EXPECT_EQ(r.KeepDamage, 0);
    if (c.keep_damage) {
      EXPECT_EQ(r.Lives, 3);
      EXPECT_EQ(r.DebrisLast, 2);
      EXPECT_EQ(r.ProjectileCount, 1);
    } else {
      EXPECT_EQ(r.Lives, 8);
      EXPECT_EQ(r.DebrisLast, -1);
      EXPECT_EQ(r.ProjectileCount, 0);
      EXPECT_EQ(r.Projectiles[0].Type, -1);
    }
  }
}

TEST_F(FlightTest, AModelOfMoreThan18ObjectsFallsApartWithinTheTwentyRecords) {
  tools3ds::Scene3ds scene;
  for (int n = 0; n < 25; ++n) {
    tools3ds::Mesh3ds mesh;
    mesh.name = "Part" + std::to_string(n);
    const float x = static_cast<float>(n) * 0.01f;
    mesh.vertices = {{x, 0.0f, 0.0f}, {x + 0.01f, 0.0f, 0.0f}, {x, 0.01f, 0.0f}};
    mesh.faces = {{0, 1, 2}};
    scene.entries.push_back(mesh);
  }
  // The model is written into the current working folder before it is loaded into seat 1's model.
  const auto path = std::filesystem::current_path() / "many.3ds";
  ASSERT_TRUE(tools3ds::Write3dsFile(path, scene));
  ASSERT_TRUE(World->Match.AircraftModels[1]->LoadFromFile(path.string()));
  ASSERT_EQ(World->Match.AircraftModels[1]->ObjectCount(), 25);

  Fly(1, 1.0f, 1.0f, 180.0f, 0.03f);
  TPlayerRecord& r = Rec(1);
  r.Lives = 0;
  r.Dying = 1;
  const int32_t channel = r.EngineChannel;
  World->Match.UpdateContacts();
  ASSERT_EQ(r.Dead, 1);
  // With 25 objects the break-up stops at record 19, so 20 records are used.
  EXPECT_EQ(r.DebrisLast, 19);
  for (int m = 0; m <= 19; ++m) EXPECT_EQ(r.Debris[m].Part, m);
  // The words after the records are untouched.
  EXPECT_EQ(r.Reserved48700, 0);
  EXPECT_EQ(r.EngineChannel, channel);
  for (int tick = 0; tick < 300; ++tick) Seat(1).Update();
  EXPECT_EQ(r.Dead, 0);
  EXPECT_EQ(r.DebrisLast, -1);
}

}  // namespace
