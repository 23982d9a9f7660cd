// test_lineup_frames.cpp: a network match in the recording's words: the frame every seat's
// controls make, with the one joystick a recording keeps, and the header of a lineup's match.
#include <gtest/gtest.h>

#include "net/lineup_frames.h"

namespace {

net::Lineup FourSeats() {
  net::Lineup lineup;
  lineup.collisions = true;
  lineup.graphics = 2;
  lineup.time_limit = 6000;
  lineup.frag_limit = 7;
  lineup.seed = 4321;
  lineup.seats = {{0, false, {"Host", "kestrix"}}, {1, false, {"Guest", "biplane"}}, {0, true, {"Kite", "kestrix"}},
                  {2, true, {"Kite 2", "kestrix"}}};
  return lineup;
}

TEST(LineupFrames, EverySeatsControlsMakeOneFrameWithOneJoystick) {
  std::vector<net::SeatInput> seats(4);
  seats[0].controls = 0x001;            // climbs
  seats[1].controls = 0x200 | 0x004;    // the stick steers it, and it fires
  seats[1].joy_y = 60000;
  seats[1].joy_buttons = 1;
  seats[1].pad_y = 123;
  seats[2].controls = 0x200 | 0x002;    // a stick at a later seat: not steering
  seats[2].joy_y = 1;
  seats[2].bot_keys[1] = 1;
  seats[3].bot_keys = {1, 0, 1, 0, 0, 0, 0, 0, 9};
  const recording::Frame frame = net::FrameOfSeats(FourSeats(), seats);
  EXPECT_EQ(frame.dt, 1.0f);
  EXPECT_TRUE(frame.collisions);
  EXPECT_EQ(frame.graphics, 2);
  EXPECT_FALSE(frame.stopped || frame.left);
  EXPECT_EQ(frame.seat_controls, (std::array<uint16_t, 4>{0x001, 0x204, 0x002, 0x000}));
  EXPECT_EQ(frame.joy_y, 60000u);
  EXPECT_EQ(frame.joy_buttons, 1u);
  EXPECT_EQ(frame.pad_y[1], 123u);
  EXPECT_EQ(frame.pad_y[0], recording::kNoPad);
  // The bots sit at seats 2 and 3, bot slots 0 and 1.
  EXPECT_EQ(frame.bot_keys[0][1], 1);
  EXPECT_EQ(frame.bot_keys[1][8], 9);
  EXPECT_EQ(frame.bot_keys[2], (std::array<uint8_t, 9>{}));
  // Controls beyond the ten bits a recording keeps are not passed on.
  seats[0].controls = 0xFFFF;
  EXPECT_EQ(net::FrameOfSeats(FourSeats(), seats).seat_controls[0], 0x3FF);
}

TEST(LineupFrames, TheHeaderIsTheLineupsWhateverCameBefore) {
  const recording::Header h = net::HeaderOfLineup(FourSeats(), "1.2.3", 99);
  EXPECT_EQ(h.program_version, "1.2.3");
  EXPECT_EQ(h.humans, 2);
  ASSERT_EQ(h.seats.size(), 4u);
  EXPECT_EQ(h.seats[1].name, "Guest");
  EXPECT_EQ(h.seats[1].model, "biplane");
  EXPECT_TRUE(h.seats[3].bot);
  EXPECT_EQ(h.seed, 4321u);
  EXPECT_EQ(h.time_limit, 6000);
  EXPECT_EQ(h.content_digest, 99u);
  // A first match's start on every peer: no bonuses lying about, the first sky, the carry nil.
  EXPECT_TRUE(h.items.empty());
  EXPECT_EQ(h.sky, 0);
  EXPECT_EQ(h.tick_fraction, 0.0);
  EXPECT_EQ(h.bonus_timer, net::HeaderOfLineup(FourSeats(), "other", 1).bonus_timer);
}

}  // namespace
