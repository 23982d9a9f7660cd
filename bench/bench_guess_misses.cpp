// bench_guess_misses.cpp: how often rollback would have to go back in a recorded match. Rollback
// guesses that a seat whose controls have not come yet holds what it held last; the guess is wrong
// at every frame whose controls differ from the frame before. For each seat of each recording
// given, prints those changes per second of match, and what going back DEPTH frames at each costs
// the main thread, at MS_PER_FRAME (bench_rollback's figure) for every frame run again.
//
//   build/bench/bench_guess_misses DEPTH MS_PER_FRAME FILE.kxr...
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/recording.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: bench_guess_misses DEPTH MS_PER_FRAME FILE.kxr...\n", stderr);
    return 2;
  }
  const int depth = std::atoi(argv[1]);
  const double ms_per_frame = std::atof(argv[2]);
  for (int a = 3; a < argc; ++a) {
    std::string error;
    const auto rec = recording::Load(argv[a], error);
    if (!rec) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    double ticks = 0.0;
    for (const recording::Frame& f : rec->frames) ticks += f.dt;
    const double seconds = ticks / 100.0;
    std::printf("%s: %zu frames, %.1f s\n", argv[a], rec->frames.size(), seconds);
    double all = 0.0;
    for (size_t s = 0; s < rec->header.seats.size(); ++s) {
      long changes = 0;
      for (size_t i = 1; i < rec->frames.size(); ++i) {
        const recording::Frame &f = rec->frames[i], &before = rec->frames[i - 1];
        if (f.seat_controls[s] != before.seat_controls[s] || f.pad_y[s] != before.pad_y[s]) ++changes;
      }
      const double per_second = changes / seconds;
      all += per_second;
      std::printf("  seat %zu (%s%s): %ld changes, %.1f a second\n", s, rec->header.seats[s].name.c_str(),
                  rec->header.seats[s].bot ? ", bot" : "", changes, per_second);
    }
    // A peer guesses for the seats of the others: at four seats, three of them.
    const double frames_per_second = rec->frames.size() / seconds;
    std::printf("  all seats: %.1f wrong guesses a second; going back %d frames at each costs %.2f ms of main thread a second,"
                " %.2f ms a match frame on average, %.1f ms in the frame it happens\n",
                all, depth, all * depth * ms_per_frame, all * depth * ms_per_frame / frames_per_second, depth * ms_per_frame);
  }
  return 0;
}
