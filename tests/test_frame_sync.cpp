// test_frame_sync.cpp: peers keeping one match in step over a network that delays, reorders and
// loses what they send, with input delay and with rollback: every peer ends with the same match,
// and it is the match the confirmed controls make.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "net/frame_sync.h"
#include "tests/support/digest_match.h"

namespace {

// What seat s holds at frame f: changes every few frames, differently for each seat.
net::SeatInput Held(int seat, uint32_t frame) {
  net::SeatInput input;
  input.controls = static_cast<uint16_t>(((frame / static_cast<uint32_t>(5 + 3 * seat)) * 37 + static_cast<uint32_t>(seat)) & 0x3FF);
  input.pad_y = frame % 50 < 25 ? 0xFFFFFFFFu : frame * 11;
  return input;
}

struct Network {
  uint32_t delay = 5;   // in ticks, each way
  uint32_t jitter = 2;  // plus or minus
  double loss = 0.0;
};

struct Result {
  std::vector<std::string> states;
  uint64_t reruns = 0;
  std::string straight;  // the match run directly with the controls every seat held
};

// `peers` machines with one seat each, `frames` frames, everything each sends to the others late,
// jittered (so reordered) and partly lost.
Result Play(int peers, uint32_t frames, const Network& network, uint32_t input_delay, bool rollback) {
  std::vector<DigestMatch> matches(static_cast<size_t>(peers));
  std::vector<std::unique_ptr<net::FrameSync>> syncs;
  for (int p = 0; p < peers; ++p) {
    net::SyncOptions options;
    options.seats = peers;
    options.local.assign(static_cast<size_t>(peers), false);
    options.local[static_cast<size_t>(p)] = true;
    options.input_delay = input_delay;
    options.rollback = rollback;
    syncs.push_back(std::make_unique<net::FrameSync>(options, matches[static_cast<size_t>(p)]));
  }
  struct InFlight {
    uint64_t due;
    int to;
    net::Inputs inputs;
  };
  std::vector<InFlight> flying;
  std::mt19937 random(11);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  std::uniform_int_distribution<int> wobble(-static_cast<int>(network.jitter), static_cast<int>(network.jitter));
  for (uint64_t tick = 0; tick < frames * 20 + 2000; ++tick) {
    bool all_done = true;
    for (int p = 0; p < peers; ++p) {
      net::FrameSync& sync = *syncs[static_cast<size_t>(p)];
      const uint32_t next = sync.Next();
      if (next < frames) sync.SetLocal(static_cast<uint8_t>(p), Held(p, next + input_delay));
      // Past the last frame it runs nothing more, but still takes in what confirms the last ones.
      sync.Advance(next < frames ? 1 : 0);
      if (sync.Confirmed() < frames || sync.Next() < frames) all_done = false;
      // Its own seat's last controls, to every other peer, a message a tick.
      const uint32_t newest = sync.Next() + input_delay;
      const uint32_t from = newest > net::kMaxFramesInInputs ? newest - net::kMaxFramesInInputs : 0;
      const net::Inputs inputs = sync.InputsFrom(static_cast<uint8_t>(p), from);
      if (inputs.frames.empty()) continue;
      for (int q = 0; q < peers; ++q) {
        if (q == p || chance(random) < network.loss) continue;
        flying.push_back({tick + static_cast<uint64_t>(std::max<int>(0, static_cast<int>(network.delay) + wobble(random))), q, inputs});
      }
    }
    for (size_t i = 0; i < flying.size();) {
      if (flying[i].due > tick) {
        ++i;
        continue;
      }
      EXPECT_TRUE(syncs[static_cast<size_t>(flying[i].to)]->Receive(flying[i].inputs));
      flying[i] = std::move(flying.back());
      flying.pop_back();
    }
    if (all_done) break;
  }
  Result result;
  for (int p = 0; p < peers; ++p) {
    EXPECT_GE(syncs[static_cast<size_t>(p)]->Confirmed(), frames) << "peer " << p;
    EXPECT_EQ(syncs[static_cast<size_t>(p)]->Next(), frames) << "peer " << p;
    result.states.push_back(matches[static_cast<size_t>(p)].Save());
    result.reruns += syncs[static_cast<size_t>(p)]->Rerun();
  }
  DigestMatch straight;
  for (uint32_t f = 0; f < frames; ++f) {
    std::vector<net::SeatInput> seats;
    for (int p = 0; p < peers; ++p) seats.push_back(f < input_delay ? net::SeatInput{} : Held(p, f));
    straight.Step(seats, true);
  }
  result.straight = straight.Save();
  return result;
}

TEST(FrameSync, EveryPeerPlaysTheMatchTheControlsMake) {
  struct Case {
    const char* name;
    int peers;
    Network network;
    uint32_t input_delay;
    bool rollback;
  } cases[] = {
      {"two peers, delay, no loss", 2, {5, 2, 0.0}, 6, false},
      {"two peers, delay, 10 % lost", 2, {5, 2, 0.10}, 6, false},
      {"four peers, delay, late and lost", 4, {10, 4, 0.05}, 12, false},
      {"two peers, rollback", 2, {5, 2, 0.0}, 0, true},
      {"four peers, rollback, late and lost", 4, {10, 4, 0.05}, 0, true},
      {"three peers, rollback over a small delay", 3, {8, 3, 0.03}, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = Play(c.peers, 600, c.network, c.input_delay, c.rollback);
    for (const std::string& state : result.states) EXPECT_EQ(state, result.straight);
    if (c.rollback) {
      EXPECT_GT(result.reruns, 0u) << "guesses were never wrong: the test proved nothing about going back";
    } else {
      EXPECT_EQ(result.reruns, 0u);
    }
  }
}

TEST(FrameSync, APeerThatChangesAKnownFrameIsCaught) {
  DigestMatch match;
  net::SyncOptions options;
  options.seats = 2;
  options.local = {true, false};
  net::FrameSync sync(options, match);
  net::Inputs first;
  first.seat = 1;
  first.first_frame = 0;
  first.frames = {Held(1, 0), Held(1, 1)};
  EXPECT_TRUE(sync.Receive(first));
  EXPECT_TRUE(sync.Receive(first)) << "the same frames again, as every message repeats them";
  net::Inputs changed = first;
  changed.frames[1].controls ^= 1;
  EXPECT_FALSE(sync.Receive(changed));
  net::Inputs own;
  own.seat = 0;
  own.frames = {Held(0, 0)};
  EXPECT_FALSE(sync.Receive(own)) << "nobody else steers this peer's own seat";
}

}  // namespace
