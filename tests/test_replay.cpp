// test_replay.cpp: a match played again from its recorded steps and controls is the same match,
// frame by frame; a recording with one control changed is not. Two people fly a scripted match
// with keys held and let go at uneven frame steps, its frames are kept as the game records them,
// and a fresh world replays them without a clock or a keyboard. The game's own recorder keeps a
// match that follows another and is paused on the way, and the replay player plays it back from
// the file alone, paused and at other speeds, to the same end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "arena/match_world.h"
#include "game/globals.h"
#include "game/match_state.h"
#include "game/sound.h"
#include "game/recording.h"
#include "game/replay.h"
#include "game/window_proc.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "tests/support/files.h"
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
  // Uneven steps, as a real machine gives them. The player leaves for the menu in the last frame
  // while seat 1 still climbs: that frame's controls never reach the aircraft.
  for (int i = 0; i < kFrames; ++i) {
    std::set<uint8_t> held = KeysAt(i);
    if (i == kFrames - 1) held.insert(vk::kEscape);
    world.Frame(7 + static_cast<uint32_t>(i * 7 % 11), held);
  }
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
  EXPECT_TRUE(played.frames.back().left);
  EXPECT_EQ(std::count_if(played.frames.begin(), played.frames.end(), [](const recording::Frame& f) { return f.left; }), 1);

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

// A match saved mid-way and put back plays on exactly as it did: what a network match relies on
// to go back to a frame whose controls it guessed wrong. Both seats fly and fire throughout, so
// projectiles, hits, debris and the random generator all move between the save and the return.
TEST(Replay, AMatchPutBackToASavedFramePlaysOnAsBefore) {
  FailOnAnyMessageBox();
  const Played played = Record();
  ASSERT_GT(played.frames.size(), 500u);
  MatchWorld world;
  ASSERT_TRUE(world.Open(kSettings, KX_BASE_DIR)) << world.error;
  world.StartMatch(2, 0, kSeed);
  auto play = [&world, &played](size_t from, size_t to) {
    std::vector<uint64_t> digests;
    for (size_t i = from; i < to; ++i) {
      World->ReplayFrame = &played.frames[i];
      world.Frame(1000);
      digests.push_back(match_digest::FrameDigest());
    }
    World->ReplayFrame = nullptr;
    return digests;
  };
  play(0, 300);
  const std::string saved = SaveMatchState(World->Match);
  const uint64_t at_save = match_digest::FrameDigest();
  const std::vector<uint64_t> first = play(300, 500);
  EXPECT_NE(first.back(), at_save);
  ASSERT_TRUE(LoadMatchState(World->Match, saved));
  EXPECT_EQ(match_digest::FrameDigest(), at_save);
  EXPECT_EQ(play(300, 500), first);
  EXPECT_EQ(first.back(), played.digests[499]) << "the match saved and put back is the recorded one";

  // What an aircraft carries between frames comes back with it.
  TPlayer& seat = *World->Match.Seats[1];
  const TPlayer::Carried before = seat.CarriedState();
  seat.RestoreCarried({true, true, 0.375f, 77});
  const auto slots = Sound->Channels;
  Sound->Channels[3] = 1234;
  const std::string marked = SaveMatchState(World->Match);
  seat.RestoreCarried({});
  Sound->Channels[3] = 0;
  ASSERT_TRUE(LoadMatchState(World->Match, marked));
  EXPECT_TRUE(seat.CarriedState().pitched_this_frame && seat.CarriedState().turn_kept);
  EXPECT_EQ(seat.CarriedState().cooldown_overrun, 0.375f);
  EXPECT_EQ(seat.CarriedState().engine_playback, 77u);
  EXPECT_EQ(Sound->Channels[3], 1234u) << "the sound player's slots come back: an engine's record keeps its slot";
  Sound->Channels = slots;
  seat.RestoreCarried(before);

  // A state of other seats is refused, and leaves the match as it was.
  std::string other = saved;
  other[0] = 3;
  EXPECT_FALSE(LoadMatchState(World->Match, other));
  EXPECT_FALSE(LoadMatchState(World->Match, saved.substr(0, saved.size() - 1)));
  EXPECT_EQ(match_digest::FrameDigest(), first.back());
}

// The recordings the recorder left in `folder`, oldest first.
std::vector<std::string> RecordingsIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void PressPause() {
  platform::Event key;
  key.kind = platform::EventKind::KeyUp;
  key.virtual_key = vk::kPause;
  WindowProc(key);
}

TEST(Replay, TheGamesRecordingOfAMatchAfterAnotherPlaysBackFromTheFileAlone) {
  FailOnAnyMessageBox();
  const std::filesystem::path folder = test_files::MakeTempDir("kx_recorder");
  std::string file;
  {
    MatchWorld world;
    ASSERT_TRUE(world.Open(kSettings, KX_BASE_DIR)) << world.error;
    replay::MatchRecorder recorder(folder.string(), 5, "test");
    // A first match leaves bonuses on the ground (the timer set short, so they come early).
    world.StartMatch(2, 0, kSeed);
    World->Match.BonusTimer = 5.0f;
    for (int i = 0; i < 300; ++i) world.Frame(10, KeysAt(i));
    ASSERT_GT(World->Match.ItemCount, 0) << "no bonus to carry over";
    // The second, as the menu starts it: recorded from its first frame, the generator where the
    // first match left it.
    recorder.Finish(*World);
    World->NewMatch();
    recorder.Begin(*World);
    for (int i = 0; i < 600; ++i) {
      if (i == 150 || i == 200) PressPause();  // fifty frames stopped
      if (i == 400) World->Match.Graphics = 0;  // the menu changed it while the match waited
      world.Frame(6 + static_cast<uint32_t>(i % 9), KeysAt(i + 37));
    }
    recorder.Finish(*World);
    ASSERT_TRUE(recorder.LastError().empty()) << recorder.LastError();
    file = recorder.LastFile();
  }
  ASSERT_EQ(RecordingsIn(folder).size(), 1u) << "only the recorded match is kept";
  std::string error;
  const std::optional<recording::Recording> rec = recording::Load(file, error);
  ASSERT_TRUE(rec) << error;
  ASSERT_EQ(rec->frames.size(), 600u);
  EXPECT_FALSE(rec->header.items.empty());
  EXPECT_EQ(std::count_if(rec->frames.begin(), rec->frames.end(), [](const recording::Frame& f) { return f.stopped; }), 50);
  EXPECT_EQ(rec->frames.back().graphics, 0);

  // Played back as a player watches it: paused for a while, then faster, then slower.
  auto play_back = [&](const recording::Recording& recorded, std::string& mismatch) {
    MatchWorld world;
    EXPECT_TRUE(world.Open(replay::SettingsForReplay(recorded.header, platform::GameSettings{}), KX_BASE_DIR, 320, 240, true))
        << world.error;
    World->LoadRocket();
    std::string why;
    EXPECT_TRUE(replay::StartRecordedMatch(*World, recorded, "test", why)) << why;
    uint32_t now = 1000;
    replay::ReplayPlayer player(*World, recorded, now);
    for (int pass = 0; pass < 5000 && !player.Ended(); ++pass) {
      if (pass == 100 || pass == 160) player.TogglePause();
      if (pass == 200) player.Faster(), player.Faster();
      if (pass == 300) player.Slower(), player.Slower(), player.Slower();
      now += 7;
      player.Pass(now);
    }
    EXPECT_TRUE(player.Ended());
    for (int pass = 0; pass < 20; ++pass) player.Pass(now += 10);  // the end stands still
    mismatch = player.Mismatch();
    return player.EndedAsRecorded() && replay::EndsAsRecorded(*World, recorded, why);
  };
  std::string mismatch;
  EXPECT_TRUE(play_back(*rec, mismatch)) << mismatch;

  // Without what the match inherited (as a format 1 file holds nothing of it) it is another match.
  recording::Recording without = *rec;
  without.format = 1;
  EXPECT_FALSE(play_back(without, mismatch));
  EXPECT_NE(mismatch, "");
}

TEST(Replay, TheRecorderKeepsTheNewestMatchesAndOnlyTouchesItsOwnFiles) {
  FailOnAnyMessageBox();
  const std::filesystem::path folder = test_files::MakeTempDir("kx_recorder_keep");
  test_files::WriteBytes(folder / "notes.txt", "mine");
  MatchWorld world;
  ASSERT_TRUE(world.Open(kSettings, KX_BASE_DIR)) << world.error;
  replay::MatchRecorder recorder(folder.string(), 2, "test");
  std::vector<std::string> written;
  for (int match = 0; match < 4; ++match) {
    recorder.Finish(*World);
    World->NewMatch();
    recorder.Begin(*World);
    for (int i = 0; i < 5 + match; ++i) world.Frame(10);
    recorder.Finish(*World);
    written.push_back(std::filesystem::path(recorder.LastFile()).filename().string());
  }
  // A match of no frames (started and left at once) is not kept.
  recorder.Begin(*World);
  recorder.Finish(*World);
  EXPECT_EQ(RecordingsIn(folder), (std::vector<std::string>{written[2], written[3], "notes.txt"}));
  std::string error;
  const std::optional<recording::Recording> newest = recording::Load((folder / written[3]).string(), error);
  ASSERT_TRUE(newest) << error;
  EXPECT_EQ(newest->frames.size(), 8u);
}

TEST(Replay, RecordingsThatCannotBePlayedSayWhy) {
  recording::Recording good;
  good.header.humans = 1;
  good.header.graphics = 2;
  good.header.seats = {{"Player1", "Kestrix", false}, {"Kite", "Vireo", true}};
  good.frames.assign(100, recording::Frame{});
  for (recording::Frame& f : good.frames) f.dt = 1.0f;
  EXPECT_EQ(replay::PlayProblem(good, ""), "");

  struct Case {
    const char* what;
    void (*change)(recording::Recording&);
  };
  const Case cases[] = {
      {"no seats", [](recording::Recording& r) { r.header.seats.clear(); }},
      {"five seats", [](recording::Recording& r) { r.header.seats.resize(5, r.header.seats[0]); }},
      {"more people than seats", [](recording::Recording& r) { r.header.humans = 3; }},
      {"negative people", [](recording::Recording& r) { r.header.humans = -1; }},
      {"graphics 3", [](recording::Recording& r) { r.header.graphics = 3; }},
      {"a model up a folder", [](recording::Recording& r) { r.header.seats[1].model = "../../etc/passwd"; }},
      {"a model in a folder", [](recording::Recording& r) { r.header.seats[0].model = "mesh/Kestrix"; }},
      {"a model on a Windows path", [](recording::Recording& r) { r.header.seats[0].model = "..\\Kestrix"; }},
      {"a hidden model", [](recording::Recording& r) { r.header.seats[0].model = ".Kestrix"; }},
      {"no model", [](recording::Recording& r) { r.header.seats[0].model.clear(); }},
      {"a step that is not a number", [](recording::Recording& r) { r.frames[50].dt = std::nanf(""); }},
      {"a negative step", [](recording::Recording& r) { r.frames[50].dt = -1.0f; }},
      {"an endless step", [](recording::Recording& r) { r.frames[50].dt = 1e30f; }},
      {"a day and more of steps", [](recording::Recording& r) {
         for (recording::Frame& f : r.frames) f.dt = 100000.0f;
       }},
  };
  for (const Case& c : cases) {
    recording::Recording bad = good;
    c.change(bad);
    const std::string problem = replay::PlayProblem(bad, "");
    EXPECT_NE(problem, "") << c.what;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << c.what;
  }
}

}  // namespace
