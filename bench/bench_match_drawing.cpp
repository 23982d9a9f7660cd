// bench_match_drawing.cpp: whole game frames of a match at 640x480 under Mesa's software renderer,
// at graphics levels 0, 1 and 2, for an ordinary match moment and a busy one, against a reference
// frame that only clears and presents at the same size.
//
// The match is paused after the scene is set up, so every frame draws the same picture: the sky,
// ground and lights, four aircraft with their effects, the projectiles, the bonuses and the clouds,
// then presents it. Counters per case:
//   fps           frames a second of wall-clock time (noisy on a shared machine);
//   of_reference  fps as a fraction of the reference case's, measured in the same run;
//   cpu_ms        CPU time of the whole process per frame, the renderer's threads included;
//   main_ms       CPU time of the main thread per frame: the game handing its work to GL.
// CPU time per frame varies far less than the wall-clock rate where other work shares the machine.
//
//   SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy build/bench/bench_match_drawing   (in build/play)
#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <time.h>

#include <filesystem>

#include "arena/match_world.h"
#include "game/globals.h"
#include "game/world.h"
#include "gl/opengl_ext.h"
#include "tests/support/match_scenes.h"

namespace {

double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The reference's frames a second, once it has run (it is registered first).
double g_reference_fps = 0.0;

// Runs `frame` for every iteration, sets the counters and returns the frames a second.
template <class Frame>
double Measure(benchmark::State& state, Frame frame) {
  const double wall_start = CpuSeconds(CLOCK_MONOTONIC);
  const double process_start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const double thread_start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  for (auto _ : state) {
    frame();
    glFinish();  // the frame is only drawn when the renderer has finished it
  }
  const double frames = static_cast<double>(state.iterations());
  const double fps = frames / (CpuSeconds(CLOCK_MONOTONIC) - wall_start);
  state.counters["fps"] = fps;
  state.counters["cpu_ms"] = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process_start) * 1000.0 / frames;
  state.counters["main_ms"] = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread_start) * 1000.0 / frames;
  if (g_reference_fps > 0.0) state.counters["of_reference"] = fps / g_reference_fps;
  return fps;
}

bool OpenWorld(benchmark::State& state, MatchWorld& world) {
  if (!world.Open("[Settings]\r\nCollisions=1\r\nGraph=2\r\n", std::filesystem::absolute("base"), 640, 480)) {
    state.SkipWithError(world.error.c_str());
    return false;
  }
  return true;
}

// The most frames the renderer can give at this size: a clear and a present, nothing drawn.
void BM_ClearAndPresent(benchmark::State& state) {
  MatchWorld world;
  if (!OpenWorld(state, world)) return;
  g_reference_fps = Measure(state, [] {
    ClearFrame();
    PresentFrame(MainWindow);
  });
}

void BM_MatchFrame(benchmark::State& state) {
  MatchWorld world;
  if (!OpenWorld(state, world)) return;
  world.LoadTextures();
  World->Match.Graphics = static_cast<int32_t>(state.range(0));
  world.StartMatch(4, 0, 7);
  if (state.range(1) == 0) {
    match_scenes::Ordinary();
  } else {
    match_scenes::Busy();
  }
  World->Match.MatchStopped = 1;
  Measure(state, [&world] { world.Frame(10); });
}

BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_MatchFrame)
    ->ArgNames({"graphics", "busy"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
