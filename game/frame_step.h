// frame_step.h: how much game time a frame covers, measured from the millisecond clock.
#pragma once

#include <cstdint>

namespace frame_step {

// A frame's step counts from a smoothed stamp that trails the frame by about one frame interval:
// each frame the stamp moves halfway from where it was to the clock. At a steady interval of T
// milliseconds the step settles at T / 10 ticks (one tick at 100 frames a second, the rate the
// game is tuned at); a single long frame is spread over the few after it; a stamp set to the
// clock, as resuming does, makes the next step about half a frame.
//
// The stamp keeps the fraction of a millisecond the halving makes. Cut to whole milliseconds, a
// steady rate could settle with the stamp one millisecond further back, and every step then ran
// (2T + 1) / 2T of the time that passed: half as fast again at 1000 frames a second, 5 % fast at
// 100, so a fast machine played a faster game.
//
// The step itself still counts whole milliseconds of lag (a twentieth of a tick each), with what
// it leaves out carried to the next frame: steady play then takes a few distinct steps, which a
// recording keeps in a few bytes, and over any stretch the steps add up to the time that passed.

// Milliseconds from `stamp` (0 <= stamp < 2^32) to the clock reading `now`, both counted from the
// same start; a reading that has wrapped past 2^32 still counts forward. A clock that stepped back
// counts nothing.
double Since(double stamp, uint32_t now);

// The step in ticks of a frame that read the clock at `now`, and `now_again` a moment later (both
// counted from the start); moves `stamp` on and leaves its old value in `prev_stamp`. `carry_ms`
// holds the part of a millisecond the last step left out (-0.5 to 0.5).
float Advance(double& stamp, double& prev_stamp, double& carry_ms, uint32_t now, uint32_t now_again);

}  // namespace frame_step
