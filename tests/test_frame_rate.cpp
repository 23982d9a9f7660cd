// test_frame_rate.cpp: the game keeps one speed at any frame rate, from a slow laptop's 30 frames
// a second to a fast graphics card's 1000: the frame step adds up to the time that passed, and the
// clocks, the flight model, smoke, trails and the fire rate follow game time rather than frames.
//
// Each rate plays one match in the game's own frame, fed by a substituted clock that advances as a
// steady loop at that rate would (33 or 34 milliseconds at 30 frames a second, 1 at 1000). Game
// time is the sum of the frame steps. A clock of T ticks must run out in the first frame in which
// T ticks of game time have passed, give or take one tick: never before T - 1, and never a whole
// frame after T.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "arena/match_world.h"
#include "game/frame_step.h"
#include "game/globals.h"
#include "game/sound.h"
#include "game/world.h"
#include "tests/support/message_capture.h"

namespace {

constexpr int kRates[] = {30, 70, 100, 150, 250, 1000};
constexpr uint8_t kVirtualKeyF1 = 0x70;  // volume down

// A match at one frame rate, stepped one frame at a time.
class RateDriver {
 public:
  explicit RateDriver(int fps) : fps_(fps) {}

  bool Open() {
    if (!world_.Open("[Settings]\r\nCollisions=0\r\nGraph=1\r\nVolume=80\r\n", KX_BASE_DIR, 320, 240, false)) {
      return false;
    }
    // The frame step settles after a few frames of the menu, as it has by the time a player
    // starts a match.
    for (int i = 0; i < 200; ++i) Step();
    world_.StartMatch(2, 0, 4242);
    return true;
  }

  // One frame at the rate, with these keys held; returns the frame's step.
  float Step(const std::set<uint8_t>& held = {}) {
    const auto ms_at = [this](long long n) { return n * 1000 / fps_; };
    world_.Frame(static_cast<uint32_t>(ms_at(frame_ + 1) - ms_at(frame_)), held);
    ++frame_;
    return World->Match.Dt;
  }

  MatchWorld& world() { return world_; }
  std::string error() const { return world_.error; }

 private:
  MatchWorld world_;
  int fps_;
  long long frame_ = 0;
};

// A clock set going between two frames, and the sign that it has run out.
struct Situation {
  const char* name;
  int32_t ticks;
  std::function<void()> start;
  std::function<bool()> done;
};

TPlayerRecord& Rec(int seat) { return World->Match.Seats[static_cast<size_t>(seat)]->Rec; }

// Bonuses on the ground are told apart by where they lie; this one lies out of every aircraft's way.
constexpr float kItemX = 0.123f;

bool ItemLies() {
  for (int32_t i = 0; i < World->Match.ItemCount; ++i) {
    if (World->Match.Items[static_cast<size_t>(i)].X == kItemX) return true;
  }
  return false;
}

std::vector<Situation> Situations() {
  return {
      // Set by the new match itself, just before the first frame.
      {"spawn protection", 500, [] {}, [] { return Rec(0).ProtectTimer == 0; }},
      {"wreck comes back", 300,
       [] {
         Rec(1).KeepDamage = 0;
         Rec(1).Dying = 1;
       },
       [] { return Rec(1).Dead == 0 && Rec(1).Dying == 0; }},
      {"repair on the ground", 300,
       [] {
         Rec(0).Landed = 1;
         Rec(0).Lives = 5;
         Rec(0).RepairTimer = 0;
       },
       [] { return Rec(0).Lives == 6; }},
      {"speed bonus", 400, [] { Rec(0).BonusTimers[KX_BONUS_SPEED] = 400; },
       [] { return Rec(0).BonusTimers[KX_BONUS_SPEED] == 0; }},
      {"bonus on the ground", 450,
       [] {
         TItemRecord& item = World->Match.Items[static_cast<size_t>(World->Match.ItemCount++)];
         item = TItemRecord{};
         item.Kind = KX_BONUS_REPAIR;
         item.Lifetime = 450;
         item.X = kItemX;
         item.Y = -2.9f;
       },
       [] { return !ItemLies(); }},
      // A weapon asked for while the last one cools down comes when the cooldown is over.
      {"weapon cooldown", 100,
       [] {
         Rec(0).FireCooldown = 100.0f;
         Rec(0).RequestedWeapon = KX_WEAPON_ROCKETS;
       },
       [] { return Rec(0).Weapon == KX_WEAPON_ROCKETS; }},
      {"rapid fire", 350,
       [] {
         Rec(0).FireInterval = 10;
         Rec(0).RapidFireTimer = 350.0f;
       },
       [] { return Rec(0).FireInterval == 20; }},
      {"sky picture", 100, [] { World->BackgroundClock = 11900; },
       [] { return World->BackgroundClock < 11900; }},
  };
}

TEST(FrameRateTest, WholeTickClocksLastTheSameGameTimeAtEveryRate) {
  FailOnAnyMessageBox();
  for (const int fps : kRates) {
    RateDriver driver(fps);
    ASSERT_TRUE(driver.Open()) << driver.error();
    for (const Situation& s : Situations()) {
      SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(fps) + " frames a second");
      s.start();
      double elapsed = 0.0;
      float last_step = 0.0f;
      // Three times as long as it should take is plenty: a stopped clock shows as a failure.
      while (!s.done() && elapsed < 3.0 * s.ticks) {
        last_step = driver.Step();
        elapsed += last_step;
      }
      ASSERT_TRUE(s.done()) << "still running after " << elapsed << " ticks";
      EXPECT_GE(elapsed, s.ticks - 1.0);
      EXPECT_LT(elapsed, s.ticks + last_step + 1.0);
    }
  }
}

TEST(FrameRateTest, TheVolumeKeysMoveAsFastAtEveryRate) {
  FailOnAnyMessageBox();
  for (const int fps : kRates) {
    SCOPED_TRACE(std::to_string(fps) + " frames a second");
    RateDriver driver(fps);
    ASSERT_TRUE(driver.Open()) << driver.error();
    const float before = Sound->Volume;
    ASSERT_EQ(before, 80.0f);
    // F1 held for two seconds of game time: 0.3 a tick.
    double elapsed = 0.0;
    while (elapsed < 200.0) elapsed += driver.Step({kVirtualKeyF1});
    EXPECT_NEAR(before - Sound->Volume, 0.3 * elapsed, 0.3 + 1e-3);
  }
}

// --- One game speed -----------------------------------------------------------------------------

constexpr const char* kSettings = "[Settings]\r\nCollisions=0\r\nGraph=1\r\nVolume=80\r\n";

// A clock pattern: a loop that takes `interval_ms` a frame (rarely whole milliseconds; the clock
// reads whole ones), give or take up to `jitter_ms` at random.
struct ClockPattern {
  const char* name;
  double interval_ms;
  double jitter_ms;
};

// Ten seconds of frames through the world's own frame step, with a stall of 200 ms before the
// first frame (as loading leaves one) and another halfway. The game time counted must be the time
// that passed: a stamp cut to whole milliseconds counted 50 % more at 1 ms a frame.
TEST(FrameRateTest, GameTimeKeepsToWallTimeWhateverTheClockDoes) {
  FailOnAnyMessageBox();
  const ClockPattern patterns[] = {
      {"1 ms", 1.0, 0.0},           {"2.7 ms", 2.7, 0.0},   {"6.94 ms (144 Hz)", 6.94, 0.0},
      {"10 ms", 10.0, 0.0},         {"16.67 ms (60 Hz)", 16.67, 0.0}, {"33.3 ms", 33.3, 0.0},
      {"6.94 ms, give or take 1", 6.94, 1.0},
  };
  for (const ClockPattern& p : patterns) {
    SCOPED_TRACE(p.name);
    MatchWorld world;
    ASSERT_TRUE(world.Open(kSettings, KX_BASE_DIR, 320, 240, false)) << world.error;
    const uint32_t made = world.now;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-p.jitter_ms, p.jitter_ms);
    double real_ms = 0.0, ticks = 0.0;
    bool stalled_halfway = false;
    while (real_ms < 10000.0) {
      double ms = p.interval_ms + (p.jitter_ms > 0.0 ? jitter(random) : 0.0);
      if (real_ms == 0.0) ms += 200.0;
      if (!stalled_halfway && real_ms >= 5000.0) {
        ms += 200.0;
        stalled_halfway = true;
      }
      world.Frame(ms);
      real_ms += ms;
      ticks += World->Match.Dt;
    }
    // The step trails the clock by one frame, so a tenth of a second falls short of exact.
    const double passed_ms = static_cast<double>(world.now - made);
    std::printf("%-24s %9.1f ms of game time in %9.1f ms: %+.3f %%\n", p.name, ticks * 10.0, passed_ms,
                100.0 * (ticks * 10.0 / passed_ms - 1.0));
    EXPECT_NEAR(ticks * 10.0 / passed_ms, 1.0, 0.005);
  }
}

// After 24.8 days the sum of two stamps passes 2^32, after 49.7 the clock itself wraps: a run that
// long still steps one tick a frame at 100 frames a second, through both.
TEST(FrameRateTest, TheStepCarriesOnAcrossTheClocksWrap) {
  for (const uint32_t start : {0x80000000u - 995u, 0xFFFFFFFFu - 995u}) {
    uint32_t now = start;
    double stamp = static_cast<double>(now - 20), prev = 0.0, carry = 0.0;
    for (int frame = 0; frame < 200; ++frame, now += 10) {
      ASSERT_EQ(frame_step::Advance(stamp, prev, carry, now, now), 1.0f) << "frame " << frame << " at " << now;
    }
    EXPECT_EQ(stamp, static_cast<double>(now - 20));  // "now" is one frame on
  }
}

// One person's aircraft in a match of its own at one frame interval, the clock settled in the
// menu first as a player's has.
class OneSeat {
 public:
  explicit OneSeat(double interval_ms) : interval_ms_(interval_ms) {}

  bool Open() {
    if (!world_.Open(kSettings, KX_BASE_DIR, 320, 240, false)) return false;
    world_.SettleClock(interval_ms_);
    world_.StartMatch(1, 0, 99);
    return true;
  }
  // One frame with these keys held; the game time it took.
  double Step(const std::set<uint8_t>& held = {}) {
    world_.Frame(interval_ms_, held);
    return World->Match.Dt;
  }
  std::string error() const { return world_.error; }

 private:
  MatchWorld world_;
  double interval_ms_;
};

constexpr double kIntervals[] = {1.0, 2.7, 10.0, 16.67, 33.3};

// Where a flight has taken the aircraft after a given game time: across, counted through the
// wrap at the sides, and up.
struct Place {
  double x = 0.0, y = 0.0;
};

// The same aircraft, started alike and flown with no control, ends in the same place at every
// frame interval. The speed rules (the cap's saw-tooth under power, the drag with the engine off)
// are where acting once a frame showed: gliding stopped ten times sooner at 1 ms.
TEST(FrameRateTest, TheSameFlightEndsInTheSamePlaceAtEveryInterval) {
  FailOnAnyMessageBox();
  struct Flight {
    const char* name;
    float y, angle, speed;
    uint8_t engine;
    double ticks;
  };
  const Flight flights[] = {
      {"level, engine on from standing speed", 0.0f, 0.0f, 0.0f, 1, 1000.0},
      {"diving, engine on", 3.0f, 340.0f, 0.01f, 1, 400.0},
      {"gliding, engine off", 0.0f, 0.0f, 0.03f, 0, 500.0},
  };
  for (const Flight& f : flights) {
    Place reference;
    for (const double interval : kIntervals) {
      SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(interval) + " ms a frame");
      OneSeat seat(interval);
      ASSERT_TRUE(seat.Open()) << seat.error();
      TPlayerRecord& r = Rec(0);
      r.X = -4.0f;
      r.Y = f.y;
      r.Angle = f.angle;
      r.Speed = f.speed;
      r.EngineOn = f.engine;
      double t = 0.0, across = 0.0;
      Place before, now{0.0, f.y};
      double t_before = 0.0;
      while (t < f.ticks) {
        const float x0 = r.X;
        before = now;
        t_before = t;
        t += seat.Step();
        double dx = static_cast<double>(r.X) - x0;
        if (dx > 4.5) dx -= 9.0;
        if (dx < -4.5) dx += 9.0;
        across += dx;
        now = {across, r.Y};
        ASSERT_EQ(r.Dead, 0);
      }
      // Where the flight stood at exactly f.ticks, between the last two frames.
      const double w = (f.ticks - t_before) / (t - t_before);
      const Place at{before.x + (now.x - before.x) * w, before.y + (now.y - before.y) * w};
      std::printf("%-40s %6.2f ms: x %+.4f y %+.4f\n", f.name, interval, at.x, at.y);
      if (interval == 1.0) reference = at;
      // The step moves an aircraft with the speed of the frame before, and a speed rule acts in
      // the frame its tick falls in: a long frame lags behind by up to two frames of flight at
      // full speed (0.03 a tick), and no more. Counting a rule once a frame was off by whole
      // units: gliding at 1 ms a frame stopped after 0.4 units instead of 4.2.
      const double two_frames = 2.0 * 0.03 * interval / 10.0 + 0.005;
      EXPECT_NEAR(at.x, reference.x, two_frames);
      EXPECT_NEAR(at.y, reference.y, two_frames);
    }
  }
}

uint8_t FireKey() { return 0x20; }  // Space, the first seat's fire

// Damage smoke, a missile's trail and held fire at the fastest rapid fire keep their cadence in
// game time at 1 to 100 ms a frame. Acting at most once a frame, a long frame made a single puff
// or shot where the time had room for several; at 40 ms a frame every wait for the next shot was
// stretched to whole frames, 12 ticks instead of 10.
TEST(FrameRateTest, SmokeTrailsAndHeldFireKeepTheirCadenceAtEveryInterval) {
  FailOnAnyMessageBox();
  for (const double interval : {1.0, 10.0, 40.0, 100.0}) {
    SCOPED_TRACE(std::to_string(interval) + " ms a frame");
    OneSeat seat(interval);
    ASSERT_TRUE(seat.Open()) << seat.error();
    TPlayerRecord& r = Rec(0);
    // Hanging still in the air, badly damaged, with the top fire rate and a missile circling it.
    r.X = 0.0f;
    r.Y = 0.0f;
    r.Lives = 2;
    r.ProtectTimer = 0;
    r.FireInterval = 10;
    r.RapidFireTimer = 1e6f;
    World->Match.Seats[0]->AddProjectile(KX_PROJECTILE_MISSILE, 0, 90.0f, r.Color, 0.0f, 1.0f, 0.0f);
    double t = 0.0;
    int shots = 0;
    while (t < 1000.0) {
      t += seat.Step({FireKey()});
      // A bullet fired this frame has not moved yet: it lies where the aircraft hangs.
      for (int32_t i = 0; i < r.ProjectileCount; ++i) {
        const TProjectile& p = r.Projectiles[i];
        shots += p.Type == KX_PROJECTILE_BULLET && p.X == r.X && p.Y == r.Y ? 1 : 0;
      }
    }
    int smoke = 0, trail = 0;
    for (int32_t i = 0; i < r.ProjectileCount; ++i) {
      const TProjectile& p = r.Projectiles[i];
      if (p.Type != KX_PROJECTILE_PARTICLE) continue;
      smoke += p.Kind == 0 ? 1 : 0;
      trail += p.Kind == 2 ? 1 : 0;
    }
    std::printf("%6.2f ms: %d shots in %.1f ticks, %d puffs of smoke, %d of trail\n", interval, shots, t, smoke,
                trail);
    // A shot every 10 ticks; a puff of smoke every 5 ticks lasting 200; of trail every 6 lasting
    // 100. The puffs a frame owes come in the next frame, as at the tuned rate, so up to one
    // frame's worth fewer may be alive at the end.
    const double frame_ticks = interval / 10.0;
    EXPECT_NEAR(shots, t / 10.0, 1.5);
    EXPECT_NEAR(smoke, 40.0, 1.0 + frame_ticks / 5.0);
    EXPECT_NEAR(trail, 100.0 / 6.0, 1.0 + frame_ticks / 6.0);
  }
}

}  // namespace

