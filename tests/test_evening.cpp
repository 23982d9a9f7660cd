// test_evening.cpp: an evening of matches in one run of the game, heard through SDL's disk driver:
// thirty new games later the engines still sound, and the volume keys reach every one of them.
#include <gtest/gtest.h>

#include <filesystem>

#include "arena/match_world.h"
#include "game/globals.h"
#include "game/sound.h"
#include "game/world.h"
#include "platform/audio.h"
#include "tests/support/audio_capture.h"
#include "tests/support/message_capture.h"

namespace {

constexpr uint8_t kSeat1Up = 0x57;  // W
constexpr uint8_t kSeat2Up = 0x26;  // the up arrow
constexpr uint8_t kF1 = 0x70;       // volume down

int TakenSlots() {
  int taken = 0;
  for (const platform::AudioChannel channel : Sound->Channels) taken += channel != 0 ? 1 : 0;
  return taken;
}

// The sound player lives as long as the process; an evening's must play through the disk driver,
// made afresh for the test and closed after it.
class EveningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FailOnAnyMessageBox();
    delete Sound;
    Sound = nullptr;
    platform::AudioClose();
    capture_ = audio_capture::UseDiskOutput();
    ASSERT_FALSE(capture_.empty());
  }
  void TearDown() override {
    audio_capture::EndDiskOutput(capture_);
    delete Sound;
    Sound = nullptr;
  }
  std::filesystem::path capture_;
};

TEST_F(EveningTest, EnginesStillSoundAfterThirtyNewGames) {
  MatchWorld world;
  ASSERT_TRUE(world.Open("[Settings]\r\nVolume=100\r\n", KX_BASE_DIR, 320, 240, false)) << world.error;
  double first_level = 0.0;
  for (int game = 1; game <= 30; ++game) {
    SCOPED_TRACE("game " + std::to_string(game));
    world.StartMatch(2, 0, 100u + static_cast<uint32_t>(game));
    // Both people climb away: each start of an engine takes a slot for its looping sound.
    for (int frame = 0; frame < 20; ++frame) world.Frame(10, {kSeat1Up, kSeat2Up});
    ASSERT_EQ(World->Match.Seats[0]->Rec.EngineOn, 1);
    EXPECT_EQ(TakenSlots(), 2);
    EXPECT_GE(World->Match.Seats[0]->Rec.EngineChannel, 0);
    EXPECT_GE(World->Match.Seats[1]->Rec.EngineChannel, 0);
    if (game == 1 || game == 30) {
      const audio_capture::Level level = audio_capture::Listen(0.2);
      const double loudness = level.left + level.right;
      if (game == 1) first_level = loudness;
      EXPECT_GT(loudness, 100 * audio_capture::kSilent);
      EXPECT_GT(loudness, 0.5 * first_level);
    }
  }
}

// Three people fly; the first dies, which frees the first engine slot. F1 then turns down the two
// engines still sounding, whatever slots they hold.
TEST_F(EveningTest, TheVolumeKeysReachEveryEngineAfterADeath) {
  MatchWorld world;
  ASSERT_TRUE(world.Open("[Settings]\r\nVolume=100\r\n", KX_BASE_DIR, 320, 240, false)) << world.error;
  world.StartMatch(3, 0, 77);
  for (auto& seat : World->Match.Seats) seat->PitchUp(1.0f);
  world.Frame(10);
  ASSERT_EQ(TakenSlots(), 3);
  World->Match.Seats[0]->Rec.Dying = 1;  // the next contact pass makes it a wreck
  world.Frame(10);
  ASSERT_EQ(World->Match.Seats[0]->Rec.Dead, 1);
  ASSERT_EQ(Sound->Channels[0], 0u);
  ASSERT_EQ(TakenSlots(), 2);
  // Paused, the two living aircraft hold still, and so do their engines' pans.
  World->Match.MatchStopped = 1;
  world.Frame(10);
  // Half a second each, over the engines' slow wobble.
  const audio_capture::Level before = audio_capture::Listen(0.5);
  // F1 for a second and two thirds of game time: 0.3 a tick takes the volume from 100 to 50.
  for (int frame = 0; frame < 167; ++frame) world.Frame(10, {kF1});
  ASSERT_NEAR(Sound->Volume, 50.0f, 0.5f);
  const audio_capture::Level after = audio_capture::Listen(0.5);
  ASSERT_GT(before.left + before.right, 100 * audio_capture::kSilent);
  // Engines the volume did not reach would still sound at full level (a ratio of 1).
  EXPECT_NEAR((after.left + after.right) / (before.left + before.right), Sound->Volume / 100.0, 0.08);
}

}  // namespace
