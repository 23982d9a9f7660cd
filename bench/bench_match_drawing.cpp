// bench_match_drawing.cpp: whole game frames of a match at 640x480 and 1920x1080 under Mesa's software renderer,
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
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "arena/match_world.h"
#include "game/globals.h"
#include "game/world.h"
#include "gl/fill_probe.h"
#include "gl/opengl_ext.h"
#include "tests/support/match_scenes.h"

namespace {

double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The reference's frames a second at each height, once it has run (it is registered first).
std::map<int64_t, double> g_reference_fps;

// Runs `frame` for every iteration, sets the counters and returns the frames a second.
template <class Frame>
double Measure(benchmark::State& state, int64_t height, Frame frame) {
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
  const auto reference = g_reference_fps.find(height);
  if (reference != g_reference_fps.end()) state.counters["of_reference"] = fps / reference->second;
  return fps;
}

// The frame's height picks the size: 480 is 640x480, 1080 is 1920x1080.
bool OpenWorld(benchmark::State& state, MatchWorld& world, int64_t height) {
  const int32_t width = height == 1080 ? 1920 : 640;
  if (!world.Open("[Settings]\r\nCollisions=1\r\nGraph=2\r\n", std::filesystem::absolute("base"), width,
                  static_cast<int32_t>(height))) {
    state.SkipWithError(world.error.c_str());
    return false;
  }
  return true;
}

// The most frames the renderer can give at this size: a clear and a present, nothing drawn.
void BM_ClearAndPresent(benchmark::State& state) {
  MatchWorld world;
  if (!OpenWorld(state, world, state.range(0))) return;
  g_reference_fps[state.range(0)] = Measure(state, state.range(0), [] {
    ClearFrame();
    PresentFrame(MainWindow);
  });
}

bool SetUpScene(benchmark::State& state, MatchWorld& world, int64_t graphics, int64_t busy, int64_t height) {
  if (!OpenWorld(state, world, height)) return false;
  world.LoadTextures();
  World->Match.Graphics = static_cast<int32_t>(graphics);
  world.StartMatch(4, 0, 7);
  if (busy == 0) {
    match_scenes::Ordinary();
  } else {
    match_scenes::Busy();
  }
  World->Match.MatchStopped = 1;
  return true;
}

void BM_MatchFrame(benchmark::State& state) {
  MatchWorld world;
  if (!SetUpScene(state, world, state.range(0), state.range(1), state.range(2))) return;
  Measure(state, state.range(2), [&world] { world.Frame(10); });
}

// One part of the graphics-2 frame at a time: the fragments it fills (counted in one frame, and as
// a share of the screen's pixels), and what the part costs: frames with and without its fill
// alternate, so that the difference is not that of two stretches of a busy machine. `saves_ms` is
// the process's CPU time per frame the part's fill costs, `main_saves_ms` the main thread's.
void BM_FrameWithoutPart(benchmark::State& state) {
  const auto part = static_cast<fill_probe::Part>(state.range(0));
  state.SetLabel(std::string(fill_probe::Name(part)));
  MatchWorld world;
  if (!SetUpScene(state, world, 2, state.range(1), state.range(2))) return;
  world.Frame(10);
  fill_probe::CountFragments(true);
  world.Frame(10);
  const double fragments = static_cast<double>(fill_probe::Fragments(part));
  fill_probe::CountFragments(false);
  double with = 0.0, without = 0.0, main_with = 0.0, main_without = 0.0;
  auto timed_frame = [&world](double& process, double& main) {
    const double process_start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double thread_start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    world.Frame(10);
    glFinish();
    process += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process_start;
    main += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread_start;
  };
  for (auto _ : state) {
    timed_frame(with, main_with);
    fill_probe::SwitchOff(part, true);
    timed_frame(without, main_without);
    fill_probe::SwitchOff(part, false);
  }
  const double pairs = static_cast<double>(state.iterations());
  state.counters["fragments_k"] = fragments / 1000.0;
  state.counters["of_screen"] = fragments / (state.range(2) == 1080 ? 1920.0 * 1080.0 : 640.0 * 480.0);
  state.counters["cpu_ms"] = with * 1000.0 / pairs;
  state.counters["saves_ms"] = (with - without) * 1000.0 / pairs;
  state.counters["main_saves_ms"] = (main_with - main_without) * 1000.0 / pairs;
}

std::vector<int64_t> AllParts() {
  std::vector<int64_t> parts;
  for (int64_t p = 0; p < static_cast<int64_t>(fill_probe::Part::kCount); ++p) parts.push_back(p);
  return parts;
}

BENCHMARK(BM_ClearAndPresent)->ArgName("height")->Arg(480)->Arg(1080)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_MatchFrame)
    ->ArgNames({"graphics", "busy", "height"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {480, 1080}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK(BM_FrameWithoutPart)
    ->ArgNames({"part", "busy", "height"})
    ->ArgsProduct({AllParts(), {0, 1}, {480, 1080}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
