// bench_match_drawing.cpp: whole game frames of a match at 640x480 under Mesa's software renderer,
// at graphics levels 0, 1 and 2, for an ordinary match moment and a busy one.
//
// The match is paused after the scene is set up, so every frame draws the same picture: the sky,
// ground and lights, four aircraft with their effects, the projectiles, the bonuses and the clouds,
// then presents it. Frames per second are printed as the "fps" counter.
//
//   SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy build/bench/bench_match_drawing   (in build/play)
#include <benchmark/benchmark.h>
#include <GL/gl.h>

#include <filesystem>

#include "game/globals.h"
#include "game/world.h"
#include "tests/support/match_scenes.h"
#include "arena/match_world.h"

namespace {

void BM_MatchFrame(benchmark::State& state) {
  MatchWorld world;
  if (!world.Open("[Settings]\r\nCollisions=1\r\nGraph=2\r\n", std::filesystem::absolute("base"), 640, 480)) {
    state.SkipWithError(world.error.c_str());
    return;
  }
  world.LoadTextures();
  World->Match.Graphics = static_cast<int32_t>(state.range(0));
  world.StartMatch(4, 0, 7);
  if (state.range(1) == 0) {
    match_scenes::Ordinary();
  } else {
    match_scenes::Busy();
  }
  World->Match.MatchStopped = 1;
  for (auto _ : state) {
    world.Frame(10);
    glFinish();  // the frame is only drawn when the renderer has finished it
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_MatchFrame)
    ->ArgNames({"graphics", "busy"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
