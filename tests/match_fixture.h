// match_fixture.h: a world with a match under way, for the rules of flight, weapons and hits. Tests
// set the records as the situation needs and call the aircraft's operations directly, with the
// frame step fixed at one tick unless they say otherwise.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/globals.h"
#include "game/player.h"
#include "game/world.h"
#include "arena/match_world.h"
#include "tests/support/message_capture.h"

class MatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FailOnAnyMessageBox();
    ASSERT_TRUE(world_.Open(Settings(), KX_BASE_DIR)) << world_.error;
    world_.StartMatch(Humans(), 0, 12345);
    World->Match.SetStep(1.0f);
  }

  virtual std::string Settings() const { return "[Settings]\r\nCollisions=1\r\nGraph=1\r\n"; }
  virtual int Humans() const { return 2; }

  static TPlayer& Seat(int seat) { return *World->Match.Seats[static_cast<size_t>(seat)]; }
  static TPlayerRecord& Rec(int seat) { return Seat(seat).Rec; }

  // Flying at (x, y) with the engine on and no protection left.
  static void Fly(int seat, float x, float y, float angle, float speed) {
    TPlayerRecord& r = Rec(seat);
    r.X = x;
    r.Y = y;
    r.Angle = angle;
    r.Speed = speed;
    r.EngineOn = 1;
    r.ProtectTimer = 0;
  }

  MatchWorld world_;
};
