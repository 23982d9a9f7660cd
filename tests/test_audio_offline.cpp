// test_audio_offline.cpp: the offline output: the mix taken sample by sample, with the device's
// gains, loops, pause and handles, and the same frames as SDL_mixer on the disk driver.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "tests/support/audio_capture.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;
using audio_capture::kRate;
using audio_capture::Wav;

// Interleaved stereo frames.
using Pcm = std::vector<int16_t>;

Pcm Render(size_t frames) {
  Pcm pcm(frames * 2, 12345);  // anything the render leaves alone shows
  EXPECT_TRUE(platform::AudioRenderOffline(pcm.data(), frames));
  return pcm;
}

bool Silent(const Pcm& pcm) {
  return std::all_of(pcm.begin(), pcm.end(), [](int16_t s) { return s == 0; });
}

// A deterministic noise that uses the whole range, and never starts at 0 (so its start is found).
std::vector<int16_t> Noise(size_t count, uint32_t seed) {
  std::vector<int16_t> out(count);
  for (size_t i = 0; i < count; ++i) {
    seed = seed * 1664525u + 1013904223u;
    out[i] = static_cast<int16_t>(seed >> 16);
  }
  if (out[0] == 0) out[0] = 1;
  return out;
}

// Samples in a folder of their own: "level" holds 10000 for 100 frames then -10000 for 100, mono;
// "ramp" 100 frames of 1, 2, ... 100 on the left and their negatives on the right.
class OfflineAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_files::MakeTempDir("kx_offline_audio");
    ASSERT_FALSE(dir_.empty());
    std::vector<int16_t> level(200, 10000);
    std::fill(level.begin() + 100, level.end(), int16_t{-10000});
    std::vector<int16_t> ramp;
    for (int i = 1; i <= 100; ++i) ramp.insert(ramp.end(), {static_cast<int16_t>(i), static_cast<int16_t>(-i)});
    test_files::WriteBytes(dir_ / "level.wav", Wav(level, 1, kRate));
    test_files::WriteBytes(dir_ / "ramp.wav", Wav(ramp, 2, kRate));
    platform::AudioUseOffline(true);
    ASSERT_TRUE(platform::AudioOpen(kRate));
    level_ = platform::AudioLoadSample(dir_ / "level.wav", 20);
    ramp_ = platform::AudioLoadSample(dir_ / "ramp.wav", 20);
    ASSERT_NE(level_, 0u);
    ASSERT_NE(ramp_, 0u);
  }
  void TearDown() override {
    platform::AudioClose();
    platform::AudioUseOffline(false);
    fs::remove_all(dir_);
  }

  fs::path dir_;
  platform::AudioSample level_ = 0;
  platform::AudioSample ramp_ = 0;
};

TEST_F(OfflineAudioTest, AOneShotSoundsWithTheDevicesGainsAndThenEnds) {
  struct Case {
    int volume, pan;
    int16_t left, right;  // what 10000 becomes on each side (-10000 gives the negatives)
  };
  // Volume 50 is 64/128. A side panned away takes 255 * (100 - |pan|) / 100 of 255, scaled in
  // single precision and cut toward zero before the volume: pan 50 leaves 128/255, so 10000 gives
  // 5019, and 5019 * 64 / 128 = 2509.5 is cut to 2509.
  const Case cases[] = {
      {50, 0, 5000, 5000},  {50, -100, 5000, 0},   {50, 100, 0, 5000},     {100, 0, 10000, 10000},
      {100, -100, 10000, 0}, {50, 50, 2509, 5000}, {50, -50, 5000, 2509}, {0, 0, 0, 0},
      {150, 300, 0, 10000},  // clamped to 100 and 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << ", pan " << c.pan);
    const platform::AudioChannel ch = platform::AudioPlaySample(level_, c.volume, c.pan, false);
    ASSERT_NE(ch, 0u);
    const Pcm pcm = Render(199);
    for (size_t f = 0; f < 199; ++f) {
      const int sign = f < 100 ? 1 : -1;
      ASSERT_EQ(pcm[2 * f], sign * c.left) << "frame " << f;
      ASSERT_EQ(pcm[2 * f + 1], sign * c.right) << "frame " << f;
    }
    // One frame left: the playback still sounds until its last frame has been mixed.
    EXPECT_TRUE(platform::AudioChannelIsActive(ch));
    EXPECT_EQ(Render(1)[0], -c.left);
    EXPECT_FALSE(platform::AudioChannelIsActive(ch));
    EXPECT_FALSE(platform::AudioSetChannelAttributes(ch, 100, 0));
    EXPECT_FALSE(platform::AudioStopChannel(ch));
    EXPECT_TRUE(Silent(Render(300)));
  }
}

TEST_F(OfflineAudioTest, ALoopStartsAgainWithoutAGapAndSoundsAddUp) {
  const platform::AudioChannel loop = platform::AudioPlaySample(ramp_, 100, 0, true);
  const platform::AudioChannel once = platform::AudioPlaySample(level_, 100, 0, false);
  const Pcm pcm = Render(450);
  for (size_t f = 0; f < 450; ++f) {
    const int ramp = static_cast<int>(f % 100) + 1;
    const int level = f < 100 ? 10000 : f < 200 ? -10000 : 0;
    ASSERT_EQ(pcm[2 * f], ramp + level) << "frame " << f;
    ASSERT_EQ(pcm[2 * f + 1], -ramp + level) << "frame " << f;
  }
  EXPECT_TRUE(platform::AudioChannelIsActive(loop));
  EXPECT_FALSE(platform::AudioChannelIsActive(once));
}

TEST_F(OfflineAudioTest, SoundsSaturateRatherThanWrapAround) {
  for (int i = 0; i < 4; ++i) ASSERT_NE(platform::AudioPlaySample(level_, 100, 0, false), 0u);
  const Pcm pcm = Render(200);
  EXPECT_EQ(pcm[0], 32767);
  EXPECT_EQ(pcm[2 * 150 + 1], -32768);
}

TEST_F(OfflineAudioTest, StopPauseAndAttributesActAtTheNextFrame) {
  const platform::AudioChannel loop = platform::AudioPlaySample(ramp_, 100, 0, true);
  Render(30);
  platform::AudioPause();
  // Started while paused: it waits too, and both go on from where they were.
  const platform::AudioChannel once = platform::AudioPlaySample(level_, 100, 0, false);
  EXPECT_TRUE(Silent(Render(500)));
  EXPECT_TRUE(platform::AudioChannelIsActive(loop));
  EXPECT_TRUE(platform::AudioChannelIsActive(once));
  platform::AudioStart();
  Pcm pcm = Render(1);
  EXPECT_EQ(pcm[0], 31 + 10000);
  EXPECT_EQ(pcm[1], -31 + 10000);

  ASSERT_TRUE(platform::AudioStopChannel(once));
  ASSERT_TRUE(platform::AudioSetChannelAttributes(loop, 50, -101));  // the pan stays centred
  pcm = Render(1);
  EXPECT_EQ(pcm[0], 32 * 64 / 128);
  EXPECT_EQ(pcm[1], -32 * 64 / 128);
  ASSERT_TRUE(platform::AudioSetChannelAttributes(loop, -1, 100));  // the volume stays 50
  pcm = Render(1);
  EXPECT_EQ(pcm[0], 0);
  EXPECT_EQ(pcm[1], -33 * 64 / 128);

  platform::AudioStop();
  EXPECT_FALSE(platform::AudioChannelIsActive(loop));
  const platform::AudioChannel after = platform::AudioPlaySample(level_, 100, 0, false);
  EXPECT_TRUE(Silent(Render(50)));  // a stopped output holds what starts until it runs again
  platform::AudioStart();
  EXPECT_TRUE(platform::AudioChannelIsActive(after));
  EXPECT_EQ(Render(1)[0], 10000);  // from its first frame; the loop stays stopped
}

TEST_F(OfflineAudioTest, ChunksOfAnySizeMixWhatOneCallMixes) {
  auto scene = [this] {
    platform::AudioPlaySample(ramp_, 80, 30, true);
    platform::AudioPlaySample(level_, 60, -70, false);
    platform::AudioPlaySample(level_, 100, 90, true);
  };
  scene();
  const Pcm whole = Render(4410);
  platform::AudioStop();
  platform::AudioStart();
  scene();
  Pcm chunked;
  for (const size_t n : {1, 7, 99, 100, 101, 333, 1000, 2769}) {
    const Pcm part = Render(n);
    chunked.insert(chunked.end(), part.begin(), part.end());
  }
  EXPECT_EQ(chunked, whole);
}

TEST_F(OfflineAudioTest, FreeingASampleEndsItsPlaybacks) {
  const platform::AudioChannel ch = platform::AudioPlaySample(level_, 100, 0, true);
  platform::AudioFreeSample(level_);
  EXPECT_FALSE(platform::AudioChannelIsActive(ch));
  EXPECT_TRUE(Silent(Render(100)));
  EXPECT_EQ(platform::AudioPlaySample(level_, 100, 0, true), 0u);
}

TEST(OfflineAudioChoice, TheDeviceOutputAndAClosedOneRenderNothing) {
  // No offline output open: silence and false, the device output's sounds untouched.
  Pcm pcm(20, 7);
  EXPECT_FALSE(platform::AudioRenderOffline(pcm.data(), 10));
  EXPECT_TRUE(Silent(pcm));
  const fs::path dir = audio_capture::UseDiskOutput();
  ASSERT_TRUE(platform::AudioOpen(kRate));
  platform::AudioUseOffline(true);  // too late for the output already open
  pcm.assign(20, 7);
  EXPECT_FALSE(platform::AudioRenderOffline(pcm.data(), 10));
  audio_capture::EndDiskOutput(dir);
  platform::AudioUseOffline(false);
}

// The same sounds through SDL_mixer on the disk driver and through the offline output: every
// frame equal, however the sounds are panned, turned down, resampled or clipped. All of them start
// together: queued while the device is paused, they begin on the first mixed buffer after it runs.
TEST(OfflineAudioAgainstTheDevice, TheSameSoundsGiveTheSameFrames) {
  const fs::path dir = audio_capture::UseDiskOutput();
  ASSERT_FALSE(dir.empty());
  const std::vector<int16_t> noise = Noise(2 * 3000, 7), quiet_noise = Noise(1500, 99);
  std::vector<int16_t> tone(4000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>((i % 40) * 1500 - 30000);
  test_files::WriteBytes(dir / "stereo.wav", Wav(noise, 2, kRate));
  test_files::WriteBytes(dir / "low_rate.wav", Wav(quiet_noise, 1, 22050, 8));  // converted on load
  test_files::WriteBytes(dir / "tone.wav", Wav(tone, 1, kRate));
  struct Play {
    const char* file;
    int volume, pan;
    bool loop;
  };
  const Play plays[] = {{"stereo.wav", 77, 33, false}, {"low_rate.wav", 100, -61, true}, {"tone.wav", 90, 0, true},
                        {"tone.wav", 55, 100, false},  {"stereo.wav", 13, -100, true}};
  auto start = [&] {
    platform::AudioPause();
    for (const Play& p : plays) {
      const platform::AudioSample s = platform::AudioLoadSample(dir / p.file, 20);
      ASSERT_NE(s, 0u) << p.file;
      ASSERT_NE(platform::AudioPlaySample(s, p.volume, p.pan, p.loop), 0u) << p.file;
    }
    platform::AudioStart();
  };
  constexpr size_t kFrames = 10000;  // past every one-shot's end and every loop's first repeat

  ASSERT_TRUE(platform::AudioOpen(kRate));
  start();
  audio_capture::Wait(0.5);
  const Pcm heard = audio_capture::Captured();
  platform::AudioClose();

  platform::AudioUseOffline(true);
  ASSERT_TRUE(platform::AudioOpen(kRate));
  start();
  const Pcm mixed = Render(kFrames);
  audio_capture::EndDiskOutput(dir);
  platform::AudioUseOffline(false);

  const auto first = std::find_if(heard.begin(), heard.end(), [](int16_t s) { return s != 0; });
  const size_t begin = static_cast<size_t>(first - heard.begin()) & ~size_t{1};
  ASSERT_GE(heard.size(), begin + mixed.size()) << "the disk driver wrote too little";
  const Pcm device(heard.begin() + static_cast<std::ptrdiff_t>(begin),
                   heard.begin() + static_cast<std::ptrdiff_t>(begin + mixed.size()));
  size_t differ = 0, first_differ = mixed.size();
  for (size_t i = 0; i < mixed.size(); ++i) {
    if (device[i] == mixed[i]) continue;
    ++differ;
    first_differ = std::min(first_differ, i);
  }
  EXPECT_EQ(differ, 0u) << "first at frame " << first_differ / 2 << " (" << (first_differ % 2 ? "right" : "left")
                        << "): device " << (differ ? device[first_differ] : 0) << ", offline "
                        << (differ ? mixed[first_differ] : 0);
}

}  // namespace
