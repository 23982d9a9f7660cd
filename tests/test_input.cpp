// test_input.cpp: the controls as the frame reads them — keys, the joystick's dead band and
// strengths, the keyboard winning over the stick, the buttons, Esc, and bot keys.
#include <set>

#include "platform/joystick.h"
#include "platform/keyboard.h"
#include "tests/match_fixture.h"

namespace {

constexpr uint32_t kButtonFireForTest = 1;

class InputTest : public MatchTest {
 protected:
  void SetUp() override {
    MatchTest::SetUp();
    platform::SetJoystickSource([this](platform::JoyPosition& out) {
      if (!plugged_in_) return false;  // as the device leaves it: untouched
      out = stick_;
      return true;
    });
    platform::SetKeyboardSource([this](platform::KeyboardSnapshot& keys) {
      for (uint8_t code : keys_) keys[code] = platform::kKeyPressed;
    });
    World->UseJoystick = 1;
    // Seat 1 (the last human seat) flies level at full speed; a tick of full pitch turns it 1 degree.
    Fly(1, 0.0f, 0.0f, 180.0f, 0.03f);
    Fly(0, -2.0f, 0.0f, 0.0f, 0.03f);
  }
  void TearDown() override { platform::SetJoystickSource({}); }

  // Seat 1's heading change over one reading of the controls.
  float Turn() {
    const float before = Rec(1).Angle;
    World->ProcessInput();
    return Rec(1).Angle - before;
  }

  platform::JoyPosition stick_{32768, 32768, 0, 0};
  bool plugged_in_ = true;
  std::set<uint8_t> keys_;
};

TEST_F(InputTest, TheStickSteersOutsideItsDeadBandWithItsDeflection) {
  struct Case {
    uint32_t y;
    bool active;
    float turn;  // seat 1 flies left: climbing turns it clockwise
  };
  const Case cases[] = {
      {32768, false, 0.0f},       {45535, false, 0.0f},         {20000, false, 0.0f},
      {65535, true, -1.0f},       {55535, true, -0.5f},         {45536, true, -1.0f / 20000.0f},
      {0, true, 1.0f},            {10000, true, 0.5f},          {19999, true, 1.0f / 20000.0f},
  };
  for (const Case& c : cases) {
    stick_.y = c.y;
    Rec(1).Angle = 180.0f;
    Rec(1).TurnBoost = 0.0f;
    EXPECT_NEAR(Turn(), c.turn, 1e-4f) << c.y;
    EXPECT_EQ(World->StickActive, c.active ? 1 : 0) << c.y;
  }
}

TEST_F(InputTest, AStickPulledOutMidMatchLetsGoAndWorksAgainWhenBack) {
  stick_ = {32768, 65535, 0, kButtonFireForTest};  // full climb, fire held
  EXPECT_LT(Turn(), -0.5f);
  plugged_in_ = false;
  for (int frame = 0; frame < 3; ++frame) {
    Rec(1).TurnBoost = 0.0f;
    EXPECT_EQ(Turn(), 0.0f) << frame;
    EXPECT_EQ(World->StickActive, 0) << frame;
  }
  EXPECT_EQ(World->Joy.y, 32768u);
  EXPECT_EQ(World->Joy.buttons, 0u);
  plugged_in_ = true;
  stick_ = {32768, 0, 0, 0};  // back, and diving
  Rec(1).TurnBoost = 0.0f;
  EXPECT_GT(Turn(), 0.5f);
}

TEST_F(InputTest, TheKeyboardWinsOverTheStickForItsFrame) {
  stick_.y = 65535;   // the stick climbs
  keys_ = {0x28};     // the second seat's dive key (Down) is held
  EXPECT_NEAR(Turn(), 1.0f, 1e-4f);  // a full-strength dive, no climb
  EXPECT_EQ(World->StickActive, 0);
  EXPECT_EQ(Rec(0).Angle, 0.0f);  // the first seat did nothing
}

TEST_F(InputTest, ButtonsFireOrChangeWeaponButNotBothTogether) {
  Rec(1).Ammo[KX_WEAPON_ROCKETS] = 2;
  stick_.buttons = 3;
  World->ProcessInput();
  EXPECT_EQ(Rec(1).ProjectileCount, 0);
  EXPECT_EQ(Rec(1).RequestedWeapon, -1);
  stick_.buttons = 1;
  World->ProcessInput();
  EXPECT_EQ(Rec(1).ProjectileCount, 1);
  stick_.buttons = 2;
  World->ProcessInput();
  EXPECT_EQ(Rec(1).RequestedWeapon, KX_WEAPON_ROCKETS);
  EXPECT_EQ(World->Joy.buttons, 0u);  // a wheel click is used once
}

TEST_F(InputTest, EscLeavesTheMatchOnceAndReturnsFromTheAboutScreen) {
  keys_ = {0x1B};
  world_.Frame(10, {0x1B});
  EXPECT_EQ(World->Mode, 0);
  EXPECT_EQ(World->Match.MatchStopped, 1);
  world_.Frame(10, {0x1B});  // still held: the menu stays
  EXPECT_EQ(World->Mode, 0);
  World->Mode = kModeAbout;
  world_.Frame(10, {0x1B});
  EXPECT_EQ(World->Mode, 0);
}

TEST_F(InputTest, ABotsKeysOverrideTheSameKeyBoundToAHuman) {
  // One human and one bot seat, both bound to W for their climb.
  HumanCount = 1;
  World->Match.LastBot = 0;
  World->Match.Seats[1]->Rec.IsBot = 1;
  World->Keys[1][KX_KEY_UP] = 0x57;
  World->UseJoystick = 0;
  keys_ = {0x57};
  World->BotKeys[0][KX_KEY_UP] = 0;  // the bot lets go of W: the human's W is released too
  World->ProcessInput();
  EXPECT_EQ(Rec(0).Angle, 0.0f);
  EXPECT_EQ(Rec(1).Angle, 180.0f);
  keys_.clear();
  World->BotKeys[0][KX_KEY_UP] = 1;  // the bot presses W: both seats climb
  World->ProcessInput();
  EXPECT_GT(Rec(0).Angle, 0.0f);
  EXPECT_LT(Rec(1).Angle, 180.0f);
}

}  // namespace
