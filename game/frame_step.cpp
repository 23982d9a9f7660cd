// frame_step.cpp: see frame_step.h.
#include "game/frame_step.h"

#include <cmath>

namespace frame_step {

namespace {

constexpr double kClockWrap = 4294967296.0;  // the millisecond clock is 32 bits wide

}  // namespace

double Since(double stamp, uint32_t now) {
  double ms = static_cast<double>(now) - stamp;
  if (ms < -kClockWrap / 2) ms += kClockWrap;
  return ms > 0.0 ? ms : 0.0;
}

float Advance(double& stamp, double& prev_stamp, double& carry_ms, uint32_t now, uint32_t now_again) {
  // Twenty milliseconds of lag per tick: at a steady rate the stamp trails by two intervals
  // just before it moves, so one tick is a hundredth of a second.
  const double lag = Since(stamp, now) + carry_ms;
  const double whole = std::nearbyint(lag);
  carry_ms = lag - whole;
  const float step = static_cast<float>(whole / 20.0);
  prev_stamp = stamp;
  stamp += Since(stamp, now_again) / 2.0;
  if (stamp >= kClockWrap) stamp -= kClockWrap;
  return step;
}

}  // namespace frame_step
