// test_frame_rate.cpp: the game's whole-tick clocks keep game time at any frame rate, from a slow
// laptop's 30 frames a second to a fast graphics card's 1000.
//
// Each rate plays one match in the game's own frame, fed by a substituted clock that advances as a
// steady loop at that rate would (33 or 34 milliseconds at 30 frames a second, 1 at 1000). Game
// time is the sum of the frame steps. A clock of T ticks must run out in the first frame in which
// T ticks of game time have passed, give or take one tick: never before T - 1, and never a whole
// frame after T.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "arena/match_world.h"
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

}  // namespace
