// test_match_drawing.cpp: the match as it is drawn — aircraft, effects, bonuses, clouds — on a real
// Mesa context, checked by pixels, plus pictures of whole match moments for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/unit3ds.h"

#include "game/globals.h"
#include "game/random.h"
#include "game/world.h"
#include "tests/support/frame_capture.h"
#include "tests/support/match_scenes.h"
#include "arena/match_world.h"
#include "tests/support/message_capture.h"

namespace {

class MatchDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FailOnAnyMessageBox();
    ASSERT_TRUE(world_.Open("[Settings]\r\nGraph=2\r\nCollisions=1\r\nModel2=Vireo\r\nModel3=Osprell\r\n", KX_BASE_DIR, 640, 480)) << world_.error;
    world_.LoadTextures();
    world_.StartMatch(4, 0, 99);
  }

  // One frame with the match paused, so the scene stays as it was set up.
  std::vector<unsigned char> DrawFrozen() {
    World->Match.MatchStopped = 1;
    world_.Frame(10);
    return frame_capture::Read(640, 480);
  }

  // Every seat far out of view, nothing else in the field: the background alone.
  static void ClearField() {
    for (auto& seat : World->Match.Seats) {
      seat->Rec.X = 20.0f;
      seat->Rec.ProjectileCount = 0;
      seat->Rec.EngineOn = 0;
    }
    World->Match.ItemCount = 0;
    World->Match.Clouds.Empty();
  }

  static TPlayerRecord& Rec(int seat) { return World->Match.Seats[static_cast<size_t>(seat)]->Rec; }

  MatchWorld world_;
};

// Where a point of the game plane shows in the 640x480 picture: the view is 70 degrees high and
// the plane lies 4.7 in front of the camera.
struct Pixel {
  int x, y;  // from the bottom left, as GL reads them
};
Pixel ToPixel(float x, float y) {
  const double half_height = 4.7 * std::tan(35.0 * 3.14159265358979 / 180.0);
  const double half_width = half_height * 640.0 / 480.0;
  return {static_cast<int>(std::lround(320.0 + x / half_width * 320.0)),
          static_cast<int>(std::lround(240.0 + y / half_height * 240.0))};
}

// How the picture around a point of the plane differs from a reference picture of the same size.
struct Difference {
  int changed = 0;     // pixels that differ by more than a little
  long total = 0;      // sum of the absolute differences of all channels
  long red = 0, green = 0, blue = 0;  // sums of the changed pixels' channels
};
Difference Compare(const std::vector<unsigned char>& picture, const std::vector<unsigned char>& reference, float x,
                   float y, int half) {
  Difference d;
  const Pixel c = ToPixel(x, y);
  for (int py = std::max(0, c.y - half); py < std::min(480, c.y + half); ++py) {
    for (int px = std::max(0, c.x - half); px < std::min(640, c.x + half); ++px) {
      const size_t i = (static_cast<size_t>(py) * 640 + static_cast<size_t>(px)) * 4;
      const int diff = std::abs(picture[i] - reference[i]) + std::abs(picture[i + 1] - reference[i + 1]) +
                       std::abs(picture[i + 2] - reference[i + 2]);
      d.total += diff;
      if (diff > 24) {
        ++d.changed;
        d.red += picture[i];
        d.green += picture[i + 1];
        d.blue += picture[i + 2];
      }
    }
  }
  return d;
}

TEST_F(MatchDrawingTest, TheAircraftShowsInItsSeatColourAndFadesWhileProtected) {
  ClearField();
  const auto background = DrawFrozen();
  struct Case {
    int seat;
    int dominant;  // 0 red, 1 green, 2 blue
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}}) {
    ClearField();
    TPlayerRecord& r = Rec(c.seat);
    r.X = 0.0f;
    r.Y = 0.0f;
    r.Angle = c.seat == 1 ? 180.0f : 0.0f;
    r.ProtectTimer = 0;
    const Difference opaque = Compare(DrawFrozen(), background, 0.0f, 0.0f, 40);
    ASSERT_GT(opaque.changed, 150) << "seat " << c.seat;
    const long channel[3] = {opaque.red, opaque.green, opaque.blue};
    for (int other = 0; other < 3; ++other) {
      if (other != c.dominant) {
        EXPECT_GT(channel[c.dominant], channel[other]) << "seat " << c.seat << " channel " << other;
      }
    }
    r.ProtectTimer = 500;  // alpha 1 - 500/700
    const Difference protected_ = Compare(DrawFrozen(), background, 0.0f, 0.0f, 40);
    r.ProtectTimer = 0;
    r.BonusTimers[KX_BONUS_SHIELD] = 100;  // alpha 0.5
    const Difference shielded = Compare(DrawFrozen(), background, 0.0f, 0.0f, 40);
    r.BonusTimers[KX_BONUS_SHIELD] = 0;
    EXPECT_GT(protected_.total, 0) << "seat " << c.seat;
    EXPECT_LT(protected_.total, shielded.total) << "seat " << c.seat;
    EXPECT_LT(shielded.total, opaque.total) << "seat " << c.seat;
  }
}

// Each seat's aircraft must read as its own colour at the default 640x480: a patch of clearly
// saturated pixels of the seat's hue, flying either way, low over the ground and high in the sky,
// under every sky picture.
TEST_F(MatchDrawingTest, EachSeatShowsAPatchOfItsOwnColourEverywhere) {
  // A pixel of the seat's own colour: its hue's channels bright, the others well below them.
  struct SeatHue {
    int seat;
    bool red, green, blue;
    int bright;  // the seat colour's own channel value, 255 or 128
  };
  const SeatHue hues[] = {{0, true, false, false, 255}, {1, false, true, false, 128},
                          {2, false, false, true, 255}, {3, true, true, false, 255}};
  auto own_colour = [](const SeatHue& h, const unsigned char* p) {
    const int on_min = std::min({h.red ? p[0] : 255, h.green ? p[1] : 255, h.blue ? p[2] : 255});
    const int off_max = std::max({h.red ? 0 : p[0], h.green ? 0 : p[1], h.blue ? 0 : p[2]});
    return on_min >= h.bright * 6 / 10 && off_max * 2 <= on_min;
  };
  // The aircraft covers about 170 pixels; with the glow that fell off as (1 - r^2)^2 the body gave
  // 28 to 72 such pixels and read as a dark shape, it gives 45 to 91 now.
  constexpr int kPatch = 40;
  for (int sky = 0; sky < BackgroundCount; ++sky) {
    World->BackgroundIndex = sky;
    for (const SeatHue& h : hues) {
      for (const float heading : {0.0f, 180.0f}) {
        for (const float y : {-2.5f, 0.0f, 2.3f}) {
          ClearField();
          TPlayerRecord& r = Rec(h.seat);
          r.X = 0.0f;
          r.Y = y;
          r.Angle = heading;
          r.ProtectTimer = 0;
          const auto picture = DrawFrozen();
          const Pixel c = ToPixel(0.0f, y);
          int own = 0;
          for (int py = std::max(0, c.y - 30); py < std::min(480, c.y + 30); ++py) {
            for (int px = std::max(0, c.x - 40); px < std::min(640, c.x + 40); ++px) {
              own += own_colour(h, &picture[(static_cast<size_t>(py) * 640 + static_cast<size_t>(px)) * 4]) ? 1 : 0;
            }
          }
          EXPECT_GE(own, kPatch) << "seat " << h.seat << ", heading " << heading << ", y " << y << ", sky " << sky;
        }
      }
    }
  }
}

TEST_F(MatchDrawingTest, ABrokenOffPartLiesAtItsDebrisAndComesBackWhenRepaired) {
  ClearField();
  const auto background = DrawFrozen();
  TPlayerRecord& r = Rec(0);
  r.X = -2.0f;
  r.Y = 0.0f;
  r.ProtectTimer = 0;
  const int body = World->ModelDescs[0].PropellerCount > 0 ? 1 : 0;
  ASSERT_GT(World->Match.AircraftModels[0]->ObjectCount(), body + 2);
  // The whole aircraft, every part but the body broken off and lying at (2, 1).
  r.DebrisLast = World->Match.AircraftModels[0]->ObjectCount() - 1 - body;
  for (int record = 1; record <= r.DebrisLast; ++record) {
    r.Debris[record] = TDebris{2.0f, 1.0f, 0, 0, 30.0f, {}, record};
  }
  const auto broken = DrawFrozen();
  for (int record = 1; record <= r.DebrisLast; ++record) r.Debris[record].Part = -1;  // all repaired
  const auto whole = DrawFrozen();
  EXPECT_GT(Compare(broken, background, 2.0f, 1.0f, 50).changed, 40);
  EXPECT_EQ(Compare(whole, background, 2.0f, 1.0f, 50).changed, 0);
  // The aircraft keeps its body, and loses the rest of its outline to the pieces.
  const Difference stripped = Compare(broken, background, -2.0f, 0.0f, 50);
  const Difference complete = Compare(whole, background, -2.0f, 0.0f, 50);
  EXPECT_GT(stripped.changed, 20);
  EXPECT_LT(stripped.changed, complete.changed);
}

TEST_F(MatchDrawingTest, ABlastShowsAFireballAboveLevelZeroAndVanishesAtLevelZero) {
  ClearField();
  const auto background = DrawFrozen();
  for (int graphics : {2, 1, 0}) {
    World->Match.Graphics = graphics;
    TPlayer& p = *World->Match.Seats[0];
    p.Rec.ProjectileCount = 0;
    p.AddProjectile(KX_PROJECTILE_MISSILE, 0, 0.0f, p.Rec.Color, 0.0f, 0.0f, 0.0f);
    p.Rec.Projectiles[0].Timer = 50.0f;
    p.Rec.Projectiles[0].Lifetime = 0.0f;
    p.AddProjectile(KX_PROJECTILE_BULLET, 0, 0.0f, p.Rec.Color, 2.5f, -1.0f, 0.0f);
    const auto picture = DrawFrozen();
    const Difference fireball = Compare(picture, background, 0.0f, 0.0f, 60);
    const Difference bullet = Compare(picture, background, 2.5f, -1.0f, 10);
    if (graphics > 0) {
      EXPECT_GT(fireball.changed, 60 * 60) << graphics;
      EXPECT_GT(fireball.red, fireball.blue) << graphics;  // orange and yellow
      EXPECT_EQ(p.Rec.ProjectileCount, 2) << graphics;
      EXPECT_GT(bullet.changed, 0) << graphics;
    } else {
      // Removed as it was met, and the bullet after it waits for the next frame.
      EXPECT_EQ(fireball.changed, 0);
      EXPECT_EQ(bullet.changed, 0);
      ASSERT_EQ(p.Rec.ProjectileCount, 1);
      EXPECT_EQ(p.Rec.Projectiles[0].Type, KX_PROJECTILE_BULLET);
    }
  }
}

TEST_F(MatchDrawingTest, ABonusBallShowsWhereItLies) {
  ClearField();
  const auto background = DrawFrozen();
  World->Match.ItemCount = 1;
  World->Match.Items[0] = TItemRecord{1.0f, -3.0f, 0, 0, 0, KX_BONUS_REPAIR, {}, 1000};
  const auto picture = DrawFrozen();
  const Difference ball = Compare(picture, background, 1.0f, -3.0f, 15);
  EXPECT_GT(ball.changed, 15 * 15);
  EXPECT_EQ(Compare(picture, background, -1.0f, -3.0f, 15).changed, 0);
}

// The draws of the generator between two of its states.
int DrawsBetween(uint32_t from, uint32_t to) {
  SetRandomSeed(from);
  for (int n = 0; n < 100000; ++n) {
    if (RandomSeed() == to) return n;
    Random();
  }
  return -1;
}

TEST_F(MatchDrawingTest, FlamesDrawTwoRandomNumbersPerSprite) {
  ClearField();
  for (int seat = 0; seat < 4; ++seat) {
    Rec(seat).X = -3.0f + 2.0f * static_cast<float>(seat);
    Rec(seat).ProtectTimer = 0;
  }
  Rec(0).EngineOn = 1;
  Rec(1).EngineOn = 1;
  Rec(2).EngineOn = 1;
  Rec(2).Dead = 1;  // a wreck has no flames
  Rec(3).BonusTimers[KX_BONUS_SPEED] = 100;  // engine off, but the bonus flame burns
  for (int graphics = 0; graphics <= 2; ++graphics) {
    World->Match.Graphics = graphics;
    int expected = 0;
    auto sprites = [graphics](const double (&flame)[5]) {
      return static_cast<int>(std::nearbyint(flame[4] / (3 - graphics)));
    };
    for (int seat : {0, 1}) {
      for (int f = 0; f < World->ModelDescs[seat].FlameCount; ++f) expected += 2 * sprites(World->ModelDescs[seat].Flames[f]);
    }
    if (World->ModelDescs[3].FlameCount > 0) expected += 2 * sprites(World->ModelDescs[3].BoostFlame);
    ASSERT_GT(expected, 0);
    const uint32_t before = RandomSeed();
    DrawFrozen();
    EXPECT_EQ(DrawsBetween(before, RandomSeed()), expected) << "graphics " << graphics;
  }
}

TEST_F(MatchDrawingTest, MatchMomentsAtEachGraphicsLevel) {
  const char* scenes[] = {"ordinary", "busy"};
  for (int graphics = 0; graphics <= 2; ++graphics) {
    for (const char* scene : scenes) {
      World->Match.Graphics = graphics;
      world_.StartMatch(4, 0, 99);
      if (std::string(scene) == "ordinary") {
        match_scenes::Ordinary();
      } else {
        match_scenes::Busy();
      }
      DrawFrozen();
      frame_capture::Save(("match-" + std::string(scene) + "-g" + std::to_string(graphics)).c_str(), 640, 480);
    }
  }
}

}  // namespace
