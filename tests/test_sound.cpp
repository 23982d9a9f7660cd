// test_sound.cpp: the game's sound player heard through SDL's disk driver: engines, effects, volume, restart.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <string>

#include "game/sound.h"
#include "tests/support/audio_capture.h"
#include "tests/support/files.h"
#include "tests/support/message_capture.h"

namespace {

namespace fs = std::filesystem;
using audio_capture::kFull;
using audio_capture::kSilent;
using audio_capture::Listen;
using platform::AudioSample;

// A sound folder with an engine loop and a long explosion, and the disk driver as the output. Each test creates its own TSound, as the world does.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = audio_capture::UseDiskOutput();
    ASSERT_FALSE(dir_.empty());
    sounds_ = (dir_ / "sound").string();
    fs::create_directories(sounds_);
    test_files::WriteBytes(sounds_ + "/engine.wav", audio_capture::ToneWav(0.25, 441, audio_capture::kAmplitude));
    test_files::WriteBytes(sounds_ + "/3.wav", audio_capture::ToneWav(3.0, 441, audio_capture::kAmplitude));
  }
  void TearDown() override {
    audio_capture::EndDiskOutput(dir_);
  }

  // Full volume, the engine in entries 0 and 1 of `engines_` (a sample plays at most 20 times at
  // once, and one test needs 21 engines) and the explosion in Samples[0].
  void LoadAll(TSound& sound) {
    sound.Volume = 100;
    ASSERT_EQ(sound.LoadSample(sounds_, "engine.wav", engines_), 0);
    ASSERT_EQ(sound.LoadSample(sounds_, "engine.wav", engines_), 1);
    ASSERT_EQ(sound.LoadSample(sounds_, "3.wav", sound.Samples), kExplosion);
    ASSERT_NE(engines_[1], 0u);
    ASSERT_NE(sound.Samples[kExplosion], 0u);
  }

  static constexpr int kExplosion = 0;
  fs::path dir_;
  std::string sounds_;
  std::array<AudioSample, 10> engines_{};
};

TEST_F(SoundTest, LoadSampleTakesTheFirstFreeEntryAndAFailedLoadLeavesItFree) {
  TSound sound;
  std::array<AudioSample, 3> list{0, 7, 0};
  EXPECT_EQ(sound.LoadSample(sounds_, "missing.wav", list), 0);
  EXPECT_EQ(list[0], 0u);
  // A Windows-style name, with a case the file system does not have.
  fs::create_directory(sounds_ + "/Sub");
  test_files::WriteBytes(sounds_ + "/Sub/Click.WAV", audio_capture::ToneWav(0.05, 441, 1000));
  EXPECT_EQ(sound.LoadSample(sounds_, "sub\\click.wav", list), 0);
  EXPECT_NE(list[0], 0u);
  EXPECT_EQ(list[1], 7u);
  EXPECT_EQ(sound.LoadSample(sounds_, "engine.wav", list), 2);
  EXPECT_NE(list[2], 0u);
  EXPECT_EQ(sound.LoadSample(sounds_, "engine.wav", list), -1);
}

TEST_F(SoundTest, TheEnginePanFollowsTheAircraftAndPauseHoldsIt) {
  TSound sound;
  ASSERT_NO_FATAL_FAILURE(LoadAll(sound));
  const int slot = sound.Play(0, true, engines_, -90);
  ASSERT_EQ(slot, 0);
  EXPECT_NE(sound.Channels[0], 0u);
  auto level = Listen(0.1);
  EXPECT_GT(level.left * level.left, 50 * level.right * level.right);

  sound.SetPan(slot, sound.PlaybackIn(slot), 90);
  level = Listen(0.1);
  EXPECT_GT(level.right * level.right, 50 * level.left * level.left);

  // A one-shot names the first free slot but keeps none (this entry is empty: nothing sounds).
  EXPECT_EQ(sound.Play(5, false, sound.Samples, 0), 1);
  EXPECT_EQ(sound.Channels[1], 0u);

  sound.Pause();
  level = Listen(0.1);
  EXPECT_LT(level.right, kSilent);
  sound.Resume();
  level = Listen(0.1);
  EXPECT_NEAR(level.right / kFull, 1.0, 0.02);
}

TEST_F(SoundTest, ApplyVolumeReachesRunningEnginesAndAPlayingExplosion) {
  TSound sound;
  ASSERT_NO_FATAL_FAILURE(LoadAll(sound));
  ASSERT_EQ(sound.Play(0, true, engines_, -100), 0);
  sound.Play(kExplosion, false, sound.Samples, 100);
  sound.Volume = 50;
  sound.ApplyVolume();
  const auto level = Listen(0.2);
  EXPECT_NEAR(level.left / kFull, 0.5, 0.02);
  EXPECT_NEAR(level.right / kFull, 0.5, 0.02);
}

// A dead aircraft's engine frees its slot; the engines in later slots still follow the volume.
TEST_F(SoundTest, ApplyVolumeReachesEnginesPastAFreedSlot) {
  TSound sound;
  ASSERT_NO_FATAL_FAILURE(LoadAll(sound));
  ASSERT_EQ(sound.Play(0, true, engines_, -100), 0);
  ASSERT_EQ(sound.Play(0, true, engines_, 0), 1);
  ASSERT_EQ(sound.Play(0, true, engines_, 100), 2);
  sound.StopChannel(1);
  EXPECT_EQ(sound.Channels[1], 0u);
  sound.Volume = 30;
  sound.ApplyVolume();
  const auto level = Listen(0.2);
  EXPECT_NEAR(level.left / kFull, 0.3, 0.02);
  EXPECT_NEAR(level.right / kFull, 0.3, 0.02);
}

TEST_F(SoundTest, RestartSilencesAndFreesEverySlot) {
  TSound sound;
  ASSERT_NO_FATAL_FAILURE(LoadAll(sound));
  // Many matches, each ending with two engines running: every one finds the whole table.
  for (int match = 0; match < 30; ++match) {
    ASSERT_EQ(sound.Play(0, true, engines_, -100), 0) << match;
    ASSERT_EQ(sound.Play(1, true, engines_, 100), 1) << match;
    sound.Restart();
  }
  auto level = Listen(0.1);
  EXPECT_LT(level.left, kSilent);
  EXPECT_LT(level.right, kSilent);
  for (const platform::AudioChannel channel : sound.Channels) EXPECT_EQ(channel, 0u);
}

TEST_F(SoundTest, OnlyTheSoundThatOwnsASlotPansIt) {
  TSound sound;
  ASSERT_NO_FATAL_FAILURE(LoadAll(sound));
  // A wreck's engine stops and frees its slot; the next engine to start takes it.
  ASSERT_EQ(sound.Play(0, true, engines_, 100), 0);
  const platform::AudioChannel wreck = sound.PlaybackIn(0);
  sound.StopChannel(0);
  ASSERT_EQ(sound.Play(1, true, engines_, 100), 0);
  const platform::AudioChannel engine = sound.PlaybackIn(0);
  ASSERT_NE(engine, wreck);
  // The wreck, still naming slot 0, moves nothing; the engine that owns it does.
  sound.SetPan(0, wreck, -100);
  auto level = Listen(0.1);
  EXPECT_LT(level.left, kSilent);
  EXPECT_NEAR(level.right / kFull, 1.0, 0.02);
  sound.SetPan(0, engine, -100);
  level = Listen(0.1);
  EXPECT_NEAR(level.left / kFull, 1.0, 0.02);
  EXPECT_LT(level.right, kSilent);
  sound.SetPan(0, 0, 100);  // no playback at all
  sound.SetPan(-1, engine, 100);
  sound.SetPan(TSound::kChannelSlots, engine, 100);
  level = Listen(0.1);
  EXPECT_NEAR(level.left / kFull, 1.0, 0.02);
}

TEST_F(SoundTest, AFullChannelTableRefusesEnginesButStillPlaysEffects) {
  TSound sound;
  ASSERT_NO_FATAL_FAILURE(LoadAll(sound));
  sound.Volume = 0;
  for (int i = 0; i < TSound::kChannelSlots; ++i) ASSERT_EQ(sound.Play(i % 2, true, engines_, 0), i);
  sound.Volume = 100;
  EXPECT_EQ(sound.Play(0, true, engines_, -100), -1);
  EXPECT_EQ(sound.Play(kExplosion, false, sound.Samples, 100), -1);
  const auto level = Listen(0.1);
  EXPECT_LT(level.left, kSilent);
  EXPECT_NEAR(level.right / kFull, 1.0, 0.02);
  sound.SetPan(-1, 0, 0);  // what a refused engine's slot leads to
  sound.StopChannel(-1);
  sound.SetPan(TSound::kChannelSlots, 0, 0);
}

TEST_F(SoundTest, AMissingFileIsSilentAndTakesNoSlot) {
  MessageCapture messages;
  TSound sound;
  sound.Volume = 100;
  EXPECT_EQ(sound.LoadSample(sounds_, "5.wav", sound.Samples), 0);
  EXPECT_EQ(sound.Play(0, true, sound.Samples, 0), 0);
  EXPECT_EQ(sound.Channels[0], 0u);
  sound.Play(0, false, sound.Samples, 0);
  const auto level = Listen(0.1);
  EXPECT_LT(level.left, kSilent);
  EXPECT_LT(level.right, kSilent);
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(SoundTest, WithoutADeviceTheGameRunsSilently) {
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  MessageCapture messages;
  TSound sound;
  sound.Volume = 100;
  EXPECT_EQ(sound.LoadSample(sounds_, "engine.wav", engines_), 0);
  EXPECT_EQ(engines_[0], 0u);
  EXPECT_EQ(sound.Play(0, true, engines_, 0), 0);
  EXPECT_EQ(sound.Channels[0], 0u);
  sound.SetPan(0, 0, 50);
  sound.ApplyVolume();
  sound.Pause();
  sound.Resume();
  sound.Restart();
  sound.StopChannel(0);
  EXPECT_TRUE(messages.boxes.empty());
}

}  // namespace
