// bench_rollback.cpp: what going back costs the main thread in a real match. A four-seat match at
// graphics 2 (640x480, Mesa) is played once with scripted keys and its controls kept; then played
// again from the same start, each frame as rollback would run it at worst: the state of DEPTH frames
// back put back and those frames run again with their drawing discarded, then the frame itself
// drawn. Prints the main thread's CPU per drawn frame with and without going back, and checks that
// the match went where it went the first time.
//
//   SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy build/bench/bench_rollback [DEPTH] [FRAMES]  (in build/play)
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "arena/match_world.h"
#include "game/globals.h"
#include "game/match_state.h"
#include "game/recording.h"
#include "game/world.h"

namespace {

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Keys held at frame f: every seat climbs, turns and fires in its own rhythm.
std::set<uint8_t> KeysAt(int f) {
  std::set<uint8_t> held;
  const uint8_t keys[] = {'W', 'A', 'D', 'Q', 0x26, 0x25, 0x27, 0x11, 'I', 'J', 'L', 'U', 'T', 'F', 'H', 'R'};
  for (int k = 0; k < 16; ++k) {
    if ((f / (11 + 3 * k)) % 3 != 0) held.insert(keys[k]);
  }
  return held;
}

bool Open(MatchWorld& world) {
  if (!world.Open("[Settings]\r\nCollisions=1\r\nGraph=2\r\n", std::filesystem::absolute("base"), 640, 480)) {
    std::fprintf(stderr, "%s\n", world.error.c_str());
    return false;
  }
  world.LoadTextures();
  World->Match.Graphics = 2;
  world.StartMatch(4, 0, 11);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int depth = argc > 1 ? std::atoi(argv[1]) : 8;
  const int frames = argc > 2 ? std::atoi(argv[2]) : 1500;
  std::vector<recording::Frame> played;
  std::vector<uint64_t> digests;
  double straight = 0.0;
  {
    MatchWorld world;
    if (!Open(world)) return 1;
    World->OnMatchFrame = [&](const recording::Frame& f) {
      played.push_back(f);
      digests.push_back(World->Match.StateDigest());
    };
    const double start = ThreadSeconds();
    for (int f = 0; f < frames; ++f) world.Frame(10, KeysAt(f));
    straight = (ThreadSeconds() - start) * 1000.0 / frames;
    World->OnMatchFrame = nullptr;
  }
  MatchWorld world;
  if (!Open(world)) return 1;
  std::deque<std::string> states;  // the state before each of the last DEPTH frames
  const double start = ThreadSeconds();
  for (size_t i = 0; i < played.size(); ++i) {
    if (static_cast<int>(states.size()) == depth) {
      LoadMatchState(World->Match, states.front());
      const size_t back = i - states.size();
      World->ShowFrame = false;
      for (size_t k = back; k < i; ++k) {
        World->ReplayFrame = &played[k];
        world.Frame(10);
      }
      World->ShowFrame = true;
      states.pop_front();
    }
    states.push_back(SaveMatchState(World->Match));
    World->ReplayFrame = &played[i];
    world.Frame(10);
    World->ReplayFrame = nullptr;
    if (World->Match.StateDigest() != digests[i]) {
      std::printf("the match went elsewhere at frame %zu\n", i);
      return 1;
    }
  }
  const double rolled = (ThreadSeconds() - start) * 1000.0 / static_cast<double>(played.size());
  std::printf("%zu frames, 4 seats, graphics 2, 640x480: main thread %.2f ms a drawn frame straight, %.2f ms going back "
              "%d frames every frame (%.2f ms more); the match went where it went the first time\n",
              played.size(), straight, rolled, depth, rolled - straight);
  return 0;
}
