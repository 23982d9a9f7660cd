// test_audio.cpp: the audio output, heard through SDL's disk driver: pan, volume, loops, pause, handles.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "tests/support/audio_capture.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;
using audio_capture::kAmplitude;
using audio_capture::kFull;
using audio_capture::kRate;
using audio_capture::kSilent;
using audio_capture::Listen;
using audio_capture::ToneWav;
using audio_capture::Wait;

// An open output on the disk driver with two samples of a 441 Hz tone: 0.25 s and 0.1 s long.
class AudioTest : public ::testing::Test {
 protected:
  // An ASSERT failing here ends SetUp early, and TearDown still ends the disk output. The second
  // argument of AudioLoadSample is the sample's playback limit, which
  // ASampleSoundsAtMostItsPlaybackLimit tests.
  void SetUp() override {
    dir_ = audio_capture::UseDiskOutput();
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(platform::AudioOpen(kRate));
    test_files::WriteBytes(dir_ / "tone.wav", ToneWav(0.25, 441, kAmplitude));
    test_files::WriteBytes(dir_ / "blip.wav", ToneWav(0.1, 441, kAmplitude));
    tone_ = platform::AudioLoadSample(dir_ / "tone.wav", 20);
    blip_ = platform::AudioLoadSample(dir_ / "blip.wav", 20);
    ASSERT_NE(tone_, 0u);
    ASSERT_NE(blip_, 0u);
  }
  void TearDown() override { audio_capture::EndDiskOutput(dir_); }

  fs::path dir_;
  platform::AudioSample tone_ = 0;
  platform::AudioSample blip_ = 0;
};

TEST_F(AudioTest, PanMovesTheEnergyToOneSide) {
  struct Case {
    int pan;
    double left, right;  // expected share of the full level on each side
  };
  // A balance: the near side keeps its full level and the far side fades out.
  const Case cases[] = {{-90, 1.0, 0.1}, {90, 0.1, 1.0}, {0, 1.0, 1.0}, {-100, 1.0, 0.0}, {40, 0.6, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pan);
    const platform::AudioChannel ch = platform::AudioPlaySample(tone_, 100, c.pan, true);
    ASSERT_NE(ch, 0u);
    const auto level = Listen(0.15);
    EXPECT_NEAR(level.left / kFull, c.left, 0.02);
    EXPECT_NEAR(level.right / kFull, c.right, 0.02);
    // "Most of the energy" on the near side, for the hard pans.
    if (std::abs(c.pan) >= 90) {
      const double near = c.pan < 0 ? level.left : level.right, far = c.pan < 0 ? level.right : level.left;
      EXPECT_GT(near * near, 50 * far * far);
    }
    platform::AudioStopChannel(ch);
  }
}

TEST_F(AudioTest, VolumeScalesTheAmplitude) {
  // The level follows the volume linearly: 50 gives half the full amplitude, and 0 gives silence
  // on both sides.
  for (const int volume : {100, 50, 25, 0}) {
    SCOPED_TRACE(volume);
    const platform::AudioChannel ch = platform::AudioPlaySample(tone_, volume, 0, true);
    ASSERT_NE(ch, 0u);
    const auto level = Listen(0.15);
    EXPECT_NEAR(level.left / kFull, volume / 100.0, 0.02);
    EXPECT_NEAR(level.right / kFull, volume / 100.0, 0.02);
    platform::AudioStopChannel(ch);
  }
}

// A pan outside -100..100 (here -101) or a volume of -1 leaves that attribute as it was. With the
// volume set to 50 and the pan kept at -90, the right side is 0.5 × 0.1 = 0.05. Moving the pan to
// 90 while keeping volume 50 mirrors this.
TEST_F(AudioTest, ChangingOneAttributeKeepsTheOther) {
  const platform::AudioChannel ch = platform::AudioPlaySample(tone_, 100, -90, true);
  ASSERT_TRUE(platform::AudioSetChannelAttributes(ch, 50, -101));
  auto level = Listen(0.15);
  EXPECT_NEAR(level.left / kFull, 0.5, 0.02);
  EXPECT_NEAR(level.right / kFull, 0.05, 0.02);

  ASSERT_TRUE(platform::AudioSetChannelAttributes(ch, -1, 90));
  level = Listen(0.15);
  EXPECT_NEAR(level.left / kFull, 0.05, 0.02);
  EXPECT_NEAR(level.right / kFull, 0.5, 0.02);
}

// Both channels play the 0.1 s blip. Stopping a loop returns true once; a second stop on the same
// handle returns false because the channel is no longer active.
TEST_F(AudioTest, ALoopPlaysPastItsLengthUntilStoppedAndAOneShotEnds) {
  const platform::AudioChannel loop = platform::AudioPlaySample(blip_, 100, 0, true);
  const platform::AudioChannel once = platform::AudioPlaySample(blip_, 100, 0, false);
  Wait(0.3);  // three times the sample's length
  EXPECT_TRUE(platform::AudioChannelIsActive(loop));
  EXPECT_FALSE(platform::AudioChannelIsActive(once));
  EXPECT_NEAR(Listen(0.15).left / kFull, 1.0, 0.02);  // the loop alone, seamless

  EXPECT_TRUE(platform::AudioStopChannel(loop));
  EXPECT_FALSE(platform::AudioChannelIsActive(loop));
  EXPECT_LT(Listen(0.15).left, kSilent);
  EXPECT_FALSE(platform::AudioStopChannel(loop));
}

// The one-shot is still active after 0.3 s, longer than its 0.25 s tone, so it does not advance
// while the output is paused. After AudioStart the engine fills the left side and the shot the
// right.
TEST_F(AudioTest, APausedOutputHoldsEverySoundInSilenceUntilStarted) {
  const platform::AudioChannel engine = platform::AudioPlaySample(tone_, 100, -100, true);
  platform::AudioPause();
  // Started while paused, on the other side: it must wait, not play out unheard.
  const platform::AudioChannel shot = platform::AudioPlaySample(tone_, 100, 100, false);
  ASSERT_NE(shot, 0u);
  auto level = Listen(0.3);  // longer than the one-shot
  EXPECT_LT(level.left, kSilent);
  EXPECT_LT(level.right, kSilent);
  EXPECT_TRUE(platform::AudioChannelIsActive(engine));
  EXPECT_TRUE(platform::AudioChannelIsActive(shot));

  platform::AudioStart();
  level = Listen(0.1);
  EXPECT_NEAR(level.left / kFull, 1.0, 0.02);
  EXPECT_NEAR(level.right / kFull, 1.0, 0.02);
}

// The ended one-shot frees its channel, and the new loop lands there with a different handle. Had
// the stale calls reached the loop, volume 0 with pan 100 would have silenced it. The full level
// on both sides shows they did not.
TEST_F(AudioTest, HandlesOfEndedOrStoppedSoundsNeverReachLaterOnes) {
  // Every mixer channel is free, so each new sound below lands on the channel the old one used.
  const platform::AudioChannel ended = platform::AudioPlaySample(blip_, 100, 0, false);
  Wait(0.2);
  const platform::AudioChannel engine = platform::AudioPlaySample(tone_, 100, 0, true);
  ASSERT_NE(engine, ended);
  EXPECT_FALSE(platform::AudioChannelIsActive(ended));
  EXPECT_FALSE(platform::AudioSetChannelAttributes(ended, 0, 100));
  EXPECT_FALSE(platform::AudioStopChannel(ended));
  auto level = Listen(0.1);
  EXPECT_NEAR(level.left / kFull, 1.0, 0.02);
  EXPECT_NEAR(level.right / kFull, 1.0, 0.02);

  // AudioStop ends every channel. After AudioStart a new playback gets a handle distinct from the
  // stopped one, and calls through the old handle fail.
  platform::AudioStop();
  EXPECT_FALSE(platform::AudioChannelIsActive(engine));
  platform::AudioStart();
  const platform::AudioChannel next = platform::AudioPlaySample(tone_, 100, 0, true);
  ASSERT_NE(next, 0u);
  ASSERT_NE(next, engine);
  EXPECT_FALSE(platform::AudioSetChannelAttributes(engine, 0, -100));
  EXPECT_FALSE(platform::AudioStopChannel(engine));
  EXPECT_TRUE(platform::AudioChannelIsActive(next));
  level = Listen(0.1);
  EXPECT_NEAR(level.left / kFull, 1.0, 0.02);
  EXPECT_NEAR(level.right / kFull, 1.0, 0.02);
}

// The loop started before the stop stays gone, and the one started while stopped is held silent
// until AudioStart. A level of 1.0 rather than 2.0 afterwards shows that only one of them plays.
TEST_F(AudioTest, StopSilencesEverythingUntilStarted) {
  platform::AudioPlaySample(tone_, 100, 0, true);
  platform::AudioStop();
  const platform::AudioChannel after = platform::AudioPlaySample(tone_, 100, 0, true);
  EXPECT_LT(Listen(0.1).left, kSilent);
  platform::AudioStart();
  EXPECT_TRUE(platform::AudioChannelIsActive(after));
  EXPECT_NEAR(Listen(0.1).left / kFull, 1.0, 0.02);  // only the sound started after the stop
}

// Forty playbacks at volume 0 fill the limit of 40, and a 41st returns 0. Stopping any one of them
// frees room for another.
TEST_F(AudioTest, ASampleSoundsAtMostItsPlaybackLimit) {
  // More playbacks than the mixer starts with channels for.
  const platform::AudioSample many = platform::AudioLoadSample(dir_ / "tone.wav", 40);
  std::vector<platform::AudioChannel> channels;
  for (int i = 0; i < 40; ++i) channels.push_back(platform::AudioPlaySample(many, 0, 0, true));
  for (const platform::AudioChannel ch : channels) {
    ASSERT_NE(ch, 0u);
    EXPECT_TRUE(platform::AudioChannelIsActive(ch));
  }
  EXPECT_EQ(platform::AudioPlaySample(many, 0, 0, true), 0u);
  // The limit is the sample's own: another sample of the same file still plays.
  EXPECT_NE(platform::AudioPlaySample(tone_, 0, 0, true), 0u);
  platform::AudioStopChannel(channels[7]);
  EXPECT_NE(platform::AudioPlaySample(many, 0, 0, true), 0u);
}

// Each unusable file loads as sample 0, and playing sample 0 gives channel 0. The upper-case name
// still finds tone.wav. The silent listen shows that none of these calls left anything playing.
TEST_F(AudioTest, UnusableFilesLoadAsNothingAndNamesIgnoreCase) {
  const fs::path& dir = dir_;
  test_files::WriteBytes(dir / "empty.wav", "");
  test_files::WriteBytes(dir / "noise.wav", "this is no sound file at all");
  test_files::WriteBytes(dir / "cut.wav", ToneWav(0.1, 441, 1000).substr(0, 30));
  fs::create_directory(dir / "folder.wav");
  for (const char* name : {"missing.wav", "empty.wav", "noise.wav", "cut.wav", "folder.wav"}) {
    SCOPED_TRACE(name);
    const platform::AudioSample s = platform::AudioLoadSample(dir / name, 20);
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(platform::AudioPlaySample(s, 100, 0, false), 0u);
  }
  EXPECT_NE(platform::AudioLoadSample(dir / "TONE.Wav", 20), 0u);
  EXPECT_LT(Listen(0.1).left, kSilent);
}

// Each case makes AudioOpen fail: an unknown driver, or the disk driver writing into directories
// that do not exist. After that, loads and plays return 0, and every call on handle 1 returns
// false. Pause, start, stop and close must simply return.
TEST(AudioWithoutOutput, NothingLoadsOrPlaysAndNothingBreaks) {
  const fs::path dir = test_files::MakeTempDir("kx_audio_none");
  ASSERT_FALSE(dir.empty());
  test_files::WriteBytes(dir / "tone.wav", ToneWav(0.1, 441, 1000));
  struct Case {
    const char* driver;
    std::string file;
  };
  const Case cases[] = {
      {"no_such_driver", ""},
      {"disk", (dir / "no" / "such" / "dir" / "mix.raw").string()},  // a device that fails to open
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    setenv("SDL_DISKAUDIOFILE", c.file.c_str(), 1);
    EXPECT_FALSE(platform::AudioOpen(44100));
    const platform::AudioSample s = platform::AudioLoadSample(dir / "tone.wav", 20);
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(platform::AudioPlaySample(s, 100, 0, true), 0u);
    EXPECT_FALSE(platform::AudioChannelIsActive(1));
    EXPECT_FALSE(platform::AudioSetChannelAttributes(1, 50, 0));
    EXPECT_FALSE(platform::AudioStopChannel(1));
    platform::AudioPause();
    platform::AudioStart();
    platform::AudioStop();
    platform::AudioClose();
  }
  fs::remove_all(dir);
}

}  // namespace
