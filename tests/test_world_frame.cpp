// test_world_frame.cpp: the world's frame clock, loading screen and suspension, on a real GL context
// with a substituted clock.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "game/globals.h"
#include "assets/unit3ds.h"
#include "game/world.h"
#include "gl/opengl_ext.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "platform/settings_table.h"
#include "platform/system.h"
#include "platform/window.h"
#include "tests/support/message_capture.h"
#include "tests/support/files.h"

namespace {

class WorldFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FailOnAnyMessageBox();
    platform::SetClockSource([this] { return now_; });
    ASSERT_TRUE(platform::Init());
    platform::WindowDesc desc;
    desc.title = "KestrixGame";
    desc.width = 320;
    desc.height = 240;
    MainWindow = platform::CreateWindow(desc);
    ASSERT_NE(MainWindow, nullptr);
    World = new TWorld(platform::ReadGameSettings(platform::IniFile::FromText(SettingsText())),
                       WorldFolders{ContentFolder(), {}});
    ResizeView(320, 240, kViewFar);  // what the window's size event does in the game
  }
  void TearDown() override {
    delete World;
    World = nullptr;
    platform::DestroyWindow(MainWindow);
    MainWindow = nullptr;
    platform::Shutdown();
    platform::SetClockSource({});
    platform::SetMessageBoxSink({});
  }

  // The settings as the game would read them, and where the game's data lies: by default no
  // settings at all and a data folder that does not exist.
  virtual std::string SettingsText() const { return ""; }
  virtual std::string ContentFolder() const { return "/nonexistent/kestrix-data"; }

  // Runs frames `interval` milliseconds apart and returns the last step.
  float RunFrames(int count, uint32_t interval) {
    for (int i = 0; i < count; ++i) {
      now_ += interval;
      World->Frame();
    }
    return World->Match.Dt;
  }

  uint32_t now_ = 5000000;
};

TEST_F(WorldFrameTest, WithoutAnyFilesEverySeatTakesTheDefaults) {
  for (int seat = 0; seat < 4; ++seat) {
    EXPECT_EQ(World->ModelNames[seat], "Kestrix");
    EXPECT_EQ(World->PoorModelNames[seat], "Kestrix2");
    EXPECT_EQ(World->ModelDescs[seat].PropellerCount, 0);
    EXPECT_EQ(World->ModelDescs[seat].FlameCount, 0);
  }
  EXPECT_EQ(HumanCount, 2);
  EXPECT_EQ(World->Match.MatchFragLimit, 100);
  EXPECT_EQ(World->Match.TimeLeft, 60000.0f);
  EXPECT_EQ(World->Match.BonusTimer, 2000.0f);  // drawn before seeding: the generator still gives 0
  EXPECT_EQ(World->Mode, 3);
  EXPECT_EQ(World->Match.Seats.size(), 1u);
}

TEST_F(WorldFrameTest, TheStepIsOneTickPerHundredthOfASecondAtAnyFrameRate) {
  EXPECT_EQ(StartTime, now_);
  EXPECT_EQ(FrameStamp, 0.0);
  EXPECT_EQ(World->Mode, 3);  // the loading screen runs whatever window is in front
  // A steady rate settles on its true step, whichever way it comes from; a stamp cut to whole
  // milliseconds settled 5 % long at 200 frames a second coming from a slower rate.
  EXPECT_FLOAT_EQ(RunFrames(60, 10), 1.0f);   // 100 frames a second
  EXPECT_FLOAT_EQ(RunFrames(60, 40), 4.0f);   // 25 frames a second
  EXPECT_FLOAT_EQ(RunFrames(60, 5), 0.5f);    // 200 frames a second
  EXPECT_FLOAT_EQ(RunFrames(60, 10), 1.0f);
  EXPECT_EQ(World->Suspended, 0);
}

TEST_F(WorldFrameTest, TheSkyChangesAfter12000TicksOfPlayOnly) {
  BackgroundCount = 2;
  RunFrames(100, 40);  // no match running: the sky clock stands
  EXPECT_EQ(World->BackgroundClock, 0);
  World->Match.MatchStopped = 0;
  RunFrames(10, 40);  // the step settles at 4 ticks
  const int32_t settled = World->BackgroundClock;
  RunFrames(100, 40);
  EXPECT_EQ(World->BackgroundClock - settled, 400);
  World->BackgroundClock = 11998;
  RunFrames(1, 40);
  EXPECT_EQ(World->BackgroundIndex, 1);
  EXPECT_EQ(World->BackgroundClock, 0);
  World->BackgroundClock = 11999;
  RunFrames(1, 5);  // below one tick a frame still counts 1
  EXPECT_EQ(World->BackgroundIndex, 0);  // wraps at the number of skies
  BackgroundCount = 4;
}

TEST_F(WorldFrameTest, PlacesGoByFragsWithTiesInSeatOrder) {
  struct Case {
    std::vector<int32_t> frags;
    std::vector<int32_t> seats;
  };
  const Case cases[] = {
      {{3, 7, 5, 7}, {1, 3, 2, 0}},
      {{0, 0, 0}, {0, 1, 2}},
      {{-3, 2}, {1, 0}},
      {{9}, {0}},
  };
  for (const Case& c : cases) {
    World->Match.LastSeat = static_cast<int32_t>(c.frags.size()) - 1;
    World->Match.Seats.clear();
    for (size_t i = 0; i < c.frags.size(); ++i) {
      World->Match.Seats.push_back(std::make_unique<TPlayer>(World->Match, 1, 0.0f, -3.0f, 0.0f, 0.0f, 0xFF, static_cast<int32_t>(i)));
      World->Match.Seats.back()->Rec.Frags = c.frags[i];
    }
    World->Match.RankSeats();
    for (size_t place = 0; place < c.seats.size(); ++place) {
      EXPECT_EQ(World->Match.RankSeat[place], c.seats[place]) << "place " << place;
      EXPECT_EQ(World->Match.RankFrags[place], c.frags[static_cast<size_t>(c.seats[place])]) << "place " << place;
    }
  }
}

TEST_F(WorldFrameTest, TheSmoothedStampTrailsByOneFrame) {
  RunFrames(60, 10);
  const uint32_t elapsed = now_ - StartTime;
  EXPECT_NEAR(static_cast<double>(FrameStamp), elapsed - 10.0, 1.0);
  const double before = FrameStamp;
  RunFrames(1, 10);
  EXPECT_EQ(PrevFrameStamp, before);
}

TEST_F(WorldFrameTest, TheLoadingScreenDrawsItsBar) {
  World->LoadProgress = 100.0f;
  RunFrames(1, 10);
  // The finished bar runs from x -4 to 4 at depth -4.7, a little below the middle of the view.
  std::vector<unsigned char> rgba(320 * 240 * 4);
  glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  int red = 0, green = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    red += rgba[i] > 200 && rgba[i + 1] < 60;
    green += rgba[i + 1] > 200 && rgba[i] < 60;
  }
  EXPECT_GT(red, 20);    // its left end
  EXPECT_GT(green, 20);  // its right end, turned green at 100 %
}

TEST_F(WorldFrameTest, OutOfTheForegroundTheWorldSuspendsAndNoTimePasses) {
  RunFrames(20, 10);
  // Test windows never have the keyboard focus, so outside the loading screen the world is
  // always in the background here.
  World->Mode = kModeMenu;
  const double stamp = FrameStamp;
  RunFrames(1, 10);
  EXPECT_EQ(World->Suspended, 1);
  RunFrames(100, 10);  // a second in the background
  EXPECT_EQ(FrameStamp, stamp);

  // Back in front: the first step counts only from the moment of resumption, half the usual one.
  ResumeWorld(*World);
  EXPECT_EQ(World->Suspended, 0);
  EXPECT_EQ(FrameStamp, static_cast<double>(now_ - StartTime));
  World->Mode = kModeLoading;
  EXPECT_NEAR(RunFrames(1, 10), 0.5f, 0.01f);
}

}  // namespace

namespace {

// The game's own generated data: descriptions, engine sounds and the texture set load without a
// single message (any message box ends this test program with a failure).
class WorldWithDataTest : public WorldFrameTest {
 protected:
  std::string SettingsText() const override { return "[Settings]\r\nModel2=Vireo\r\nModel3=osprell\r\nBots=1\r\n"; }
  std::string ContentFolder() const override { return KX_BASE_DIR; }
};

}  // namespace

TEST_F(WorldWithDataTest, DescriptionsSoundsAndTexturesLoad) {
  EXPECT_EQ(BotCount, 1);
  EXPECT_EQ(World->ModelNames[1], "Vireo");
  EXPECT_EQ(World->PoorModelNames[1], "Vireo2");
  EXPECT_EQ(World->PoorModelNames[2], "Osprell2");  // the name's case does not matter
  EXPECT_EQ(World->ModelDescs[2].PropellerCount, 2);
  for (int seat = 0; seat < 4; ++seat) {
    EXPECT_GT(World->ModelDescs[seat].PropellerCount, 0) << seat;
    EXPECT_GT(World->ModelDescs[seat].Propellers[0][6], 0.0) << "propeller scale of seat " << seat;
  }
  World->LoadTextures();
  EXPECT_EQ(World->Mode, 0);
  EXPECT_EQ(World->LoadProgress, 100.0f);
  ASSERT_EQ(World->Textures.size(), static_cast<size_t>(BackgroundCount) + 19);
  for (size_t i = 0; i < World->Textures.size(); ++i) EXPECT_NE(World->Textures[i], 0u) << "texture " << i;
}
