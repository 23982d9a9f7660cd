// test_replay.cpp: a match played again from its recorded steps and controls is the same match,
// frame by frame; a recording with one control changed is not. Two people fly a scripted match
// with keys held and let go at uneven frame steps, its frames are kept as the game records them,
// and a fresh world replays them without a clock or a keyboard.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "arena/match_world.h"
#include "game/recording.h"
#include "tests/support/match_digest.h"
#include "tests/support/message_capture.h"

namespace {

constexpr char kSettings[] = "[Settings]\r\nCollisions=1\r\nGraph=2\r\n";
constexpr uint32_t kSeed = 4242;
constexpr int kFrames = 900;

// Seat 1 climbs, fires and changes weapon; seat 2 dives and climbs in turns and fires in bursts.
std::set<uint8_t> KeysAt(int frame) {
  std::set<uint8_t> held;
  if (frame % 200 < 120) held.insert('W');
  if (frame % 90 < 40) held.insert(0x20);           // Space: seat 1 fires
  if (frame == 300 || frame == 301) held.insert(0x14);  // CapsLock: next weapon
  if (frame % 150 < 60) held.insert(0x26);          // Up
  if (frame % 150 >= 90 && frame % 150 < 110) held.insert(0x28);  // Down
  if (frame % 70 < 25) held.insert(0x10);           // Shift: seat 2 fires
  return held;
}

struct Played {
  std::vector<recording::Frame> frames;
  std::vector<uint64_t> digests;  // after each frame
};

Played Record() {
  Played played;
  MatchWorld world;
  EXPECT_TRUE(world.Open(kSettings, KX_BASE_DIR)) << world.error;
  world.StartMatch(2, 0, kSeed);
  World->OnMatchFrame = [&played](const recording::Frame& f) {
    played.frames.push_back(f);
    played.digests.push_back(match_digest::FrameDigest());
  };
  // Uneven steps, as a real machine gives them.
  for (int i = 0; i < kFrames; ++i) world.Frame(7 + static_cast<uint32_t>(i * 7 % 11), KeysAt(i));
  World->OnMatchFrame = nullptr;
  return played;
}

// Replays `frames`; the digests after each frame.
std::vector<uint64_t> Replay(const std::vector<recording::Frame>& frames) {
  std::vector<uint64_t> digests;
  MatchWorld world;
  EXPECT_TRUE(world.Open(kSettings, KX_BASE_DIR)) << world.error;
  world.StartMatch(2, 0, kSeed);
  for (const recording::Frame& f : frames) {
    World->ReplayFrame = &f;
    world.Frame(1000);  // neither the clock nor the keys count in a replay
    digests.push_back(match_digest::FrameDigest());
  }
  World->ReplayFrame = nullptr;
  return digests;
}

size_t FirstDifference(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) return i;
  }
  return a.size() == b.size() ? a.size() : std::min(a.size(), b.size());
}

TEST(Replay, TheRecordedControlsPlayTheSameMatchFrameByFrame) {
  FailOnAnyMessageBox();
  const Played played = Record();
  ASSERT_EQ(played.frames.size(), static_cast<size_t>(kFrames));
  // The match did things worth replaying: both seats flew and fired.
  int seat_keys[2] = {0, 0};
  for (const recording::Frame& f : played.frames) {
    seat_keys[0] += f.seat_controls[0] != 0;
    seat_keys[1] += f.seat_controls[1] != 0;
  }
  EXPECT_GT(seat_keys[0], 100);
  EXPECT_GT(seat_keys[1], 100);

  // Through the file format and back, then replayed.
  recording::Recording rec;
  rec.frames = played.frames;
  std::string why;
  const std::optional<recording::Recording> back = recording::Decode(recording::Encode(rec), why);
  ASSERT_TRUE(back) << why;
  const std::vector<uint64_t> replayed = Replay(back->frames);
  EXPECT_EQ(FirstDifference(played.digests, replayed), played.digests.size()) << "the replay left the match there";

  // One key of one frame changed: the match goes another way from that frame on.
  std::vector<recording::Frame> altered = back->frames;
  altered[200].seat_controls[0] ^= 1u << 0;  // seat 1 climbs, or does not, for one frame
  const std::vector<uint64_t> other = Replay(altered);
  const size_t from = FirstDifference(played.digests, other);
  EXPECT_GE(from, 200u);
  EXPECT_LT(from, played.digests.size()) << "a changed control left the match as it was";
  EXPECT_NE(other.back(), played.digests.back());
}

}  // namespace
