// test_game_pads.cpp: the seats' game controllers without hardware: SDL's virtual joysticks of the
// controller type stand in for pads, with the mapping SDL gives them (button i is controller button
// i, axis i controller axis i), and are plugged in and pulled out as a player would.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/game_pads.h"
#include "tests/support/virtual_pad.h"

namespace {

using platform::GamePads;
using platform::PadChange;

class GamePadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real joystick is attached";
  }
  void TearDown() override {
    pads_.Close();
    attached_.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  // Plugs in a virtual controller; returns its place in attached_.
  size_t PlugIn() {
    attached_.push_back(std::make_unique<VirtualPad>());
    EXPECT_TRUE(attached_.back()->Attached()) << SDL_GetError();
    return attached_.size() - 1;
  }
  void PullOut(size_t which) { attached_[which]->PullOut(); }
  void Press(size_t which, SDL_GameControllerButton button, bool down = true) { attached_[which]->Press(button, down); }
  void Tilt(size_t which, Sint16 y) { attached_[which]->Tilt(y); }

  static std::vector<std::pair<int, bool>> Numbers(const std::vector<PadChange>& changes) {
    std::vector<std::pair<int, bool>> out;
    for (const PadChange& c : changes) out.emplace_back(c.number, c.connected);
    return out;
  }

  GamePads pads_;
  std::vector<std::unique_ptr<VirtualPad>> attached_;
};

using Changes = std::vector<std::pair<int, bool>>;

TEST_F(GamePadsTest, NumbersStayWithTheirPadsThroughUnpluggingAndPluggingIn) {
  EXPECT_TRUE(pads_.Poll().empty());
  EXPECT_FALSE(pads_.Connected(1));

  const size_t first = PlugIn();
  const size_t second = PlugIn();
  const std::vector<PadChange> found = pads_.Poll();
  EXPECT_EQ(Numbers(found), (Changes{{1, true}, {2, true}}));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "Virtual Controller");
  EXPECT_EQ(pads_.Name(2), "Virtual Controller");
  EXPECT_TRUE(pads_.Poll().empty()) << "nothing changed since";

  // The first pad goes: the second keeps its number, the first's is free.
  Press(second, SDL_CONTROLLER_BUTTON_A);
  PullOut(first);
  EXPECT_EQ(Numbers(pads_.Poll()), (Changes{{1, false}}));
  EXPECT_FALSE(pads_.Connected(1));
  EXPECT_TRUE(pads_.Connected(2));
  EXPECT_TRUE(pads_.Reading(2).fire);
  EXPECT_FALSE(pads_.Reading(1).fire) << "a free number reads as released";
  EXPECT_EQ(pads_.Reading(1).y, 32768u);
  EXPECT_EQ(pads_.Name(1), "");

  // A pad plugged in takes the lowest free number.
  PlugIn();
  EXPECT_EQ(Numbers(pads_.Poll()), (Changes{{1, true}}));
  EXPECT_TRUE(pads_.Connected(1) && pads_.Connected(2));
  EXPECT_FALSE(pads_.Connected(0) || pads_.Connected(5) || pads_.Connected(-1));
}

TEST_F(GamePadsTest, AFifthPadWaitsForAFreeNumber) {
  for (int i = 0; i < 5; ++i) PlugIn();
  EXPECT_EQ(pads_.Poll().size(), 4u);
  PullOut(1);
  EXPECT_EQ(Numbers(pads_.Poll()), (Changes{{2, false}, {2, true}}));
  for (int n = 1; n <= 4; ++n) EXPECT_TRUE(pads_.Connected(n)) << n;
}

TEST_F(GamePadsTest, ReadsTheStickTheDPadAndTheButtons) {
  const size_t pad = PlugIn();
  pads_.Poll();
  EXPECT_EQ(pads_.Reading(1).y, 32768u);
  EXPECT_FALSE(pads_.Reading(1).any_button);

  struct Case {
    SDL_GameControllerButton button;
    bool platform::PadReading::*field;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, &platform::PadReading::up},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, &platform::PadReading::down},
      {SDL_CONTROLLER_BUTTON_A, &platform::PadReading::fire},
      {SDL_CONTROLLER_BUTTON_B, &platform::PadReading::next_weapon},
      {SDL_CONTROLLER_BUTTON_START, &platform::PadReading::menu},
  };
  for (const Case& c : cases) {
    Press(pad, c.button);
    pads_.Poll();
    const platform::PadReading& r = pads_.Reading(1);
    EXPECT_TRUE(r.*c.field) << c.button;
    EXPECT_TRUE(r.any_button) << c.button;
    for (const Case& other : cases) {
      if (other.field != c.field) EXPECT_FALSE(r.*other.field) << c.button << " also set " << other.button;
    }
    Press(pad, c.button, false);
  }
  // Buttons the game gives no job still show which pad is which.
  Press(pad, SDL_CONTROLLER_BUTTON_Y);
  pads_.Poll();
  EXPECT_TRUE(pads_.Reading(1).any_button);
  EXPECT_FALSE(pads_.Reading(1).fire);

  for (const auto& [axis, expected] : std::vector<std::pair<Sint16, uint32_t>>{
           {-32768, 0u}, {0, 32768u}, {32767, 65535u}, {12767, 45535u}}) {
    Tilt(pad, axis);
    pads_.Poll();
    EXPECT_EQ(pads_.Reading(1).y, expected) << axis;
  }
}

}  // namespace
