// replay_world.h: a recorded match played again in a world of its own, frame by frame as fast as
// the caller steps it: the arena's check, and the film drawn from it.
#pragma once

#include <cstddef>
#include <string>

#include "arena/match_world.h"
#include "game/recording.h"

class ReplayWorld {
 public:
  // Builds a world as the recording's match had it and puts the match before its first frame. A
  // recording of another program version, or one made with other models than those in `base_dir`,
  // is refused with a phrase in `error`. `window`: a real window and GL context, so that frames are
  // drawn (the program links the real GL); without, none (the no-op stand-in). `textures`: loads
  // the texture set, which a picture needs. `rec` must outlive the replay.
  bool Open(const recording::Recording& rec, const std::string& base_dir, const std::string& program_version,
            int width, int height, bool window, bool textures, std::string& error);
  // Runs, and with a window draws, the next recorded frame; false when none is left.
  bool Step();
  size_t FramesPlayed() const { return next_; }
  size_t FrameCount() const;
  // Match time played so far and in the whole recording, in seconds (a tick is 10 ms).
  double GameSeconds() const { return played_ticks_ / 100.0; }
  double TotalSeconds() const;
  // After the last frame: true when the match ended in the recorded state and places.
  bool EndsAsRecorded(std::string& why) const;

 private:
  MatchWorld world_;
  const recording::Recording* rec_ = nullptr;
  size_t next_ = 0;
  double played_ticks_ = 0.0;
  double clock_carry_ms_ = 0.0;
};
