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
#include "game/world.h"
#include "gl/opengl_ext.h"
#include "platform/clock.h"
#include "platform/message_box.h"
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
    // The world reads kestrix.ini from the working directory: an empty one gives the defaults.
    dir_ = test_files::MakeTempDir("kx_world");
    ASSERT_FALSE(dir_.empty());
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    ASSERT_TRUE(platform::Init());
    platform::WindowDesc desc;
    desc.title = "KestrixGame";
    desc.width = 320;
    desc.height = 240;
    MainWindow = platform::CreateWindow(desc);
    ASSERT_NE(MainWindow, nullptr);
    World = new TWorld();
    ResizeView(320, 240);  // what the window's size event does in the game
  }
  void TearDown() override {
    delete World;
    World = nullptr;
    platform::DestroyWindow(MainWindow);
    MainWindow = nullptr;
    platform::Shutdown();
    platform::SetClockSource({});
    platform::SetMessageBoxSink({});
    std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(dir_);
  }

  // Runs frames `interval` milliseconds apart and returns the last step.
  float RunFrames(int count, uint32_t interval) {
    for (int i = 0; i < count; ++i) {
      now_ += interval;
      World->Frame();
    }
    return World->Dt;
  }

  uint32_t now_ = 5000000;
  std::filesystem::path dir_, old_cwd_;
};

TEST_F(WorldFrameTest, TheStepIsOneTickPerHundredthOfASecondAtAnyFrameRate) {
  EXPECT_EQ(StartTime, now_);
  EXPECT_EQ(FrameStamp, 0u);
  EXPECT_EQ(World->Mode, 3);  // the loading screen runs whatever window is in front
  EXPECT_NEAR(RunFrames(60, 10), 1.0f, 0.01f);   // 100 frames a second
  EXPECT_NEAR(RunFrames(60, 40), 4.0f, 0.02f);   // 25 frames a second
  // At 200 frames a second the halving's rounding may keep the stamp one millisecond further back.
  const float fast = RunFrames(60, 5);
  EXPECT_GE(fast, 0.5f);
  EXPECT_LE(fast, 0.55f);
  EXPECT_EQ(World->Suspended, 0);
}

TEST_F(WorldFrameTest, TheSmoothedStampTrailsByOneFrame) {
  RunFrames(60, 10);
  const uint32_t elapsed = now_ - StartTime;
  EXPECT_NEAR(static_cast<double>(FrameStamp), elapsed - 10.0, 1.0);
  const uint32_t before = FrameStamp;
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
  World->Mode = 0;
  const uint32_t stamp = FrameStamp;
  RunFrames(1, 10);
  EXPECT_EQ(World->Suspended, 1);
  RunFrames(100, 10);  // a second in the background
  EXPECT_EQ(FrameStamp, stamp);

  // Back in front: the first step counts only from the moment of resumption, half the usual one.
  ResumeWorld(*World);
  EXPECT_EQ(World->Suspended, 0);
  EXPECT_EQ(FrameStamp, now_ - StartTime);
  World->Mode = 3;
  EXPECT_NEAR(RunFrames(1, 10), 0.5f, 0.01f);
}

}  // namespace
