// lineup_frames.cpp: see lineup_frames.h.
#include "net/lineup_frames.h"

namespace net {
using recording::kStickBit;

recording::Header HeaderOfLineup(const Lineup& lineup, const std::string& program_version, uint64_t content_digest) {
  recording::Header h;
  h.program_version = program_version;
  h.collisions = lineup.collisions;
  h.graphics = lineup.graphics;
  h.time_limit = lineup.time_limit;
  h.frag_limit = lineup.frag_limit;
  h.seed = lineup.seed;
  h.tick_fraction = 0.0;
  for (const LineupSeat& seat : lineup.seats) {
    if (!seat.bot) ++h.humans;
    h.seats.push_back({seat.person.name, seat.person.model, seat.bot});
  }
  h.content_digest = content_digest;
  // Every peer's match starts as a first match would, whatever each played before: no bonuses
  // lying about, the first sky, and the first bonus after a wait drawn from the seed.
  h.bonus_timer = static_cast<float>(2000 + lineup.seed % 2000);
  return h;
}

recording::Frame FrameOfSeats(const Lineup& lineup, const std::vector<SeatInput>& seats) {
  recording::Frame frame;
  frame.dt = 1.0f;  // a network match runs at the tuned step, whatever the display
  frame.collisions = lineup.collisions;
  frame.graphics = lineup.graphics;
  int32_t humans = 0;
  for (const LineupSeat& seat : lineup.seats) humans += seat.bot ? 0 : 1;
  bool stick_taken = false;
  for (size_t s = 0; s < seats.size() && s < lineup.seats.size() && s < recording::kMaxSeats; ++s) {
    const SeatInput& in = seats[s];
    uint16_t controls = in.controls & kControlBits;
    if (controls & kStickBit) {
      if (stick_taken) {
        controls = static_cast<uint16_t>(controls & ~kStickBit);
      } else {
        stick_taken = true;
        frame.joy_y = in.joy_y;
        frame.joy_buttons = in.joy_buttons;
      }
    }
    frame.seat_controls[s] = controls;
    frame.pad_y[s] = in.pad_y;
    const int32_t slot = static_cast<int32_t>(s) - humans;
    if (lineup.seats[s].bot && slot >= 0 && slot < recording::kMaxSeats) {
      frame.bot_keys[static_cast<size_t>(slot)] = in.bot_keys;
    }
  }
  return frame;
}

}  // namespace net
