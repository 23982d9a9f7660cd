// replay_world.cpp: see replay_world.h.
#include "arena/replay_world.h"

#include <algorithm>
#include <cmath>

#include "game/globals.h"
#include "game/replay.h"
#include "game/world.h"
#include "platform/ini_file.h"

bool ReplayWorld::Open(const recording::Recording& rec, const std::string& base_dir,
                       const std::string& program_version, int width, int height, bool window, bool textures,
                       std::string& error) {
  // Kept before any check, so FrameCount and TotalSeconds answer even when opening fails.
  rec_ = &rec;
  error = replay::PlayProblem(rec, program_version);
  if (!error.empty()) return false;
  // The settings start from an empty ini's defaults and take what the recording's header sets.
  const platform::GameSettings settings =
      replay::SettingsForReplay(rec.header, platform::ReadGameSettings(platform::IniFile::FromText("")));
  if (!world_.Open(settings, base_dir, width, height, window)) {
    error = world_.error;
    return false;
  }
  // The rocket is loaded either way; LoadTextures adds the texture set.
  if (textures) {
    world_.LoadTextures();
  } else {
    World->LoadRocket();
  }
  return replay::StartRecordedMatch(*World, rec, program_version, error);
}

size_t ReplayWorld::FrameCount() const { return rec_ ? rec_->frames.size() : 0; }

double ReplayWorld::TotalSeconds() const {
  double ticks = 0.0;
  if (rec_) {
    for (const recording::Frame& f : rec_->frames) ticks += static_cast<double>(f.dt);
  }
  return ticks / 100.0;
}

bool ReplayWorld::Step() {
  if (!rec_ || next_ >= rec_->frames.size()) return false;
  const recording::Frame& f = rec_->frames[next_++];
  // The world sees this frame only while it runs; it is cleared after, so a later Frame does not
  // play it again.
  World->ReplayFrame = &f;
  // The clock moves with the match, so what is drawn by the clock (the runway lights) moves as it
  // did; the match itself takes its step from the frame.
  clock_carry_ms_ += std::isfinite(f.dt) && f.dt > 0.0f ? static_cast<double>(f.dt) * 10.0 : 0.0;
  // dt is in ticks of 10 ms, and the fraction of a millisecond is carried: dt 1.25 gives 12 ms now
  // and 13 next with the carried half; a non-finite or non-positive dt adds nothing, and one step
  // moves the clock by at most 1e6 ms.
  const double whole = std::floor(clock_carry_ms_);
  clock_carry_ms_ -= whole;
  world_.Frame(static_cast<uint32_t>(std::min(whole, 1e6)));
  World->ReplayFrame = nullptr;
  played_ticks_ += static_cast<double>(f.dt);
  return true;
}

bool ReplayWorld::EndsAsRecorded(std::string& why) const {
  // This is also false when no recording was opened.
  return rec_ && replay::EndsAsRecorded(*World, *rec_, why);
}
