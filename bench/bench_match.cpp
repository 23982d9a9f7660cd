// bench_match.cpp: the simulation's cost per frame in the worst case, four seats each with a full
// list of 1000 projectiles.
//
// Every aircraft flies level just below the ceiling, apart from the others, and its projectiles
// are spread over the field below it, so nothing hits and nothing leaves in one frame: each frame
// steps all 4000 entries, tests each seat's list against the three other aircraft once per tick
// and once more for the remainder, and runs the contact pass four times. The records are put back
// before every frame (outside the timing), so every frame sees the same full lists. Only the
// simulation is timed: the aircraft's updates (whose drawing step goes to the no-op GL stand-in
// this program is linked with, as in the arena, so it costs only its own bookkeeping) and the
// world's clouds and bonus clock.
//
//   cd build/play && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ../bench/bench_match
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/globals.h"
#include "game/random.h"
#include "game/world.h"
#include "arena/match_world.h"

namespace {

enum class Mix { Bullets, Missiles, Mixed };

// The match at the start of each frame, kept between benchmark runs.
std::vector<TPlayerRecord> g_start;

void FillSeat(TPlayer& p, int seat, Mix mix) {
  TPlayerRecord& r = p.Rec;
  r.X = -3.6f + 2.4f * static_cast<float>(seat);
  r.Y = 3.3f;
  r.Angle = 0.0f;
  r.Speed = 0.03f;
  r.EngineOn = 1;
  r.ProtectTimer = 0;
  r.ProjectileCount = 0;
  for (int i = 0; i < KX_PROJECTILE_CAPACITY; ++i) {
    const float x = -4.4f + 8.8f * static_cast<float>(i % 100) / 100.0f;
    const float y = -2.5f + 5.0f * static_cast<float>(i / 100) / 10.0f;
    int32_t type = KX_PROJECTILE_BULLET;
    if (mix == Mix::Missiles || (mix == Mix::Mixed && i % 4 == 1)) type = KX_PROJECTILE_MISSILE;
    if (mix == Mix::Mixed && i % 4 == 2) type = KX_PROJECTILE_PARTICLE;
    if (mix == Mix::Mixed && i % 4 == 3) type = KX_PROJECTILE_MINE;
    // Bullets fly along the field's rows, so a frame never carries one out of it.
    p.AddProjectile(type, 0, i % 2 == 0 ? 0.0f : 180.0f, r.Color, x, y, 0.0f);
  }
}

void BM_SimulationFrame(benchmark::State& state) {
  MatchWorld world;
  if (!world.Open("[Settings]\r\nCollisions=1\r\nGraph=1\r\n", std::filesystem::absolute("base"), 320, 240, false)) {
    state.SkipWithError(world.error.c_str());
    return;
  }
  world.StartMatch(4, 0, 1234);
  const Mix mix = static_cast<Mix>(state.range(0));
  const float dt = static_cast<float>(state.range(1)) / 100.0f;
  for (int s = 0; s <= World->Match.LastSeat; ++s) FillSeat(*World->Match.Seats[static_cast<size_t>(s)], s, mix);
  g_start.clear();
  for (const auto& seat : World->Match.Seats) g_start.push_back(seat->Rec);
  const uint32_t seed = RandomSeed();

  int32_t projectiles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t s = 0; s < g_start.size(); ++s) World->Match.Seats[s]->Rec = g_start[s];
    SetRandomSeed(seed);
    World->Match.SetStep(dt);
    state.ResumeTiming();
    for (auto& seat : World->Match.Seats) seat->Update();
    World->Match.Clouds.Move(dt);
    World->Match.PlaceBonus();
    benchmark::ClobberMemory();
  }
  for (const auto& seat : World->Match.Seats) projectiles += seat->Rec.ProjectileCount;
  // The lists must still be full after a frame, or the case measured was not the worst one.
  state.counters["projectiles_after_frame"] = projectiles;
  state.counters["dead_after_frame"] = 0;
  for (const auto& seat : World->Match.Seats) state.counters["dead_after_frame"] += seat->Rec.Dead;
}

BENCHMARK(BM_SimulationFrame)
    // dt in hundredths of a tick: 100 frames a second give 1.00 or, with the clock's milliseconds,
    // a step such as 1.05 that adds a remainder pass; 25 frames a second give 4.
    ->ArgNames({"mix", "dt_x100"})
    ->Args({static_cast<int>(Mix::Bullets), 105})
    ->Args({static_cast<int>(Mix::Mixed), 105})
    ->Args({static_cast<int>(Mix::Missiles), 100})
    ->Args({static_cast<int>(Mix::Missiles), 105})
    ->Args({static_cast<int>(Mix::Missiles), 400})
    ->Unit(benchmark::kMicrosecond);

// Resident memory of this process, from the kernel's own account.
double ResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

// An evening in one game session: fifty new games in the same world, each played for a few
// seconds. Resident memory after the tenth and after the fiftieth must be the same, give or take a
// few megabytes; the time is that of one new game and its frames.
void BM_NewGamesInOneSession(benchmark::State& state) {
  MatchWorld world;
  if (!world.Open("[Settings]\r\nCollisions=1\r\nGraph=2\r\n", std::filesystem::absolute("base"), 320, 240, false)) {
    state.SkipWithError(world.error.c_str());
    return;
  }
  world.LoadTextures();
  double after_ten = 0.0, after_fifty = 0.0;
  for (auto _ : state) {
    for (int game = 1; game <= 50; ++game) {
      world.StartMatch(4, 0, static_cast<uint32_t>(game));
      for (int frame = 0; frame < 300; ++frame) world.Frame(10, {'W', ' ', 0x26});
      if (game == 10) after_ten = ResidentMegabytes();
    }
    after_fifty = ResidentMegabytes();
  }
  state.counters["rss_after_10_games_mb"] = after_ten;
  state.counters["rss_after_50_games_mb"] = after_fifty;
}
BENCHMARK(BM_NewGamesInOneSession)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
