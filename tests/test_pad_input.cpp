// test_pad_input.cpp: seats flying with game controllers, as the frame reads them: the stick's
// dead band and strength, the d-pad, fire and next weapon, Start, two pads at once, a pad pulled
// out mid-match, and a settings file that names none. Virtual controllers stand in for pads.
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/keyboard.h"
#include "platform/text_codec.h"
#include "tests/match_fixture.h"
#include "tests/support/virtual_pad.h"

namespace {

class PadInputTest : public MatchTest {
 protected:
  std::string Settings() const override {
    return "[Settings]\r\nCollisions=1\r\nGraph=1\r\n\r\n[Controllers]\r\nSeat1=1\r\nSeat2=2\r\n";
  }

  void SetUp() override {
    MatchTest::SetUp();
    // SDL drops controller input while no window of the program has the focus, and the offscreen
    // driver's window never gets it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real joystick is attached";
    platform::SetKeyboardSource([](platform::KeyboardSnapshot&) {});
    // Seat 0 flies right and seat 1 left, level at full speed: a tick of full pitch turns 1 degree.
    Fly(0, -2.0f, 0.0f, 0.0f, 0.03f);
    Fly(1, 2.0f, 1.0f, 180.0f, 0.03f);
    pad_[0] = PlugIn();
    pad_[1] = PlugIn();
  }
  void TearDown() override {
    World->Pads.Close();
    for (auto& pad : pad_) pad.reset();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    platform::SetKeyboardSource({});
  }

  static std::unique_ptr<VirtualPad> PlugIn() {
    auto pad = std::make_unique<VirtualPad>();
    EXPECT_TRUE(pad->Attached()) << SDL_GetError();
    return pad;
  }
  void PullOut(int which) { pad_[which].reset(); }
  void Tilt(int which, int y) { pad_[which]->Tilt(y); }
  void Press(int which, SDL_GameControllerButton button, bool down = true) { pad_[which]->Press(button, down); }

  // Each seat's heading change over one reading of the controls.
  std::pair<float, float> Turns() {
    const float before0 = Rec(0).Angle, before1 = Rec(1).Angle;
    World->ProcessInput();
    return {Rec(0).Angle - before0, Rec(1).Angle - before1};
  }
  void Level() {
    for (int s = 0; s < 2; ++s) Rec(s).TurnBoost = 0.0f;
    Rec(0).Angle = 0.0f;
    Rec(1).Angle = 180.0f;
  }

  std::string Notice() const {
    for (const HudField& field : World->HudFields()) {
      if (field.y == 210) return platform::Cp1251ToUtf8(field.text);
    }
    return "";
  }

  std::unique_ptr<VirtualPad> pad_[2];
};

// The stick on the joystick's scale (0 up .. 65535 down) has the joystick's dead band and
// strengths: pulled back it climbs, pushed forward it dives.
TEST_F(PadInputTest, TheLeftStickSteersOutsideTheJoysticksDeadBand) {
  struct Case {
    int axis;    // SDL's -32768 .. 32767
    float turn;  // seat 1 flies left: climbing turns it clockwise
  };
  const Case cases[] = {
      {0, 0.0f},          {12767, 0.0f},      {-12768, 0.0f},           // 32768, 45535, 20000: the band
      {32767, -1.0f},     {22767, -0.5f},     {12768, -1.0f / 20000.0f},
      {-32768, 1.0f},     {-22768, 0.5f},     {-12769, 1.0f / 20000.0f},
  };
  for (const Case& c : cases) {
    Tilt(1, c.axis);
    Level();
    const auto [seat0, seat1] = Turns();
    EXPECT_NEAR(seat1, c.turn, 1e-4f) << c.axis;
    EXPECT_EQ(seat0, 0.0f) << c.axis;
  }
  EXPECT_EQ(World->StickActive, 0) << "joystick 1 is not involved";
}

TEST_F(PadInputTest, TheDPadPitchesAtFullStrengthLikeTheKeys) {
  Tilt(1, 5000);  // inside the band: the d-pad alone decides
  Press(1, SDL_CONTROLLER_BUTTON_DPAD_UP);
  Level();
  EXPECT_NEAR(Turns().second, -1.0f, 1e-4f);
  Press(1, SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  Press(1, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  Level();
  EXPECT_NEAR(Turns().second, 1.0f, 1e-4f);
}

TEST_F(PadInputTest, AFiresAndBSelectsTheNextWeapon) {
  Rec(1).Ammo[KX_WEAPON_ROCKETS] = 2;
  Press(1, SDL_CONTROLLER_BUTTON_A);
  World->ProcessInput();
  EXPECT_EQ(Rec(1).ProjectileCount, 1);
  EXPECT_EQ(Rec(0).ProjectileCount, 0);
  Press(1, SDL_CONTROLLER_BUTTON_A, false);
  Press(1, SDL_CONTROLLER_BUTTON_B);
  World->ProcessInput();
  EXPECT_EQ(Rec(1).RequestedWeapon, KX_WEAPON_ROCKETS);
  EXPECT_EQ(Rec(0).RequestedWeapon, -1);
}

TEST_F(PadInputTest, TwoPadsSteerTwoSeatsInTheSameFrame) {
  Tilt(0, 32767);   // seat 0 climbs
  Tilt(1, -32768);  // seat 1 dives
  Press(0, SDL_CONTROLLER_BUTTON_A);
  Level();
  const auto [seat0, seat1] = Turns();
  EXPECT_NEAR(seat0, 1.0f, 1e-4f);  // flying right, climbing turns it anticlockwise
  EXPECT_NEAR(seat1, 1.0f, 1e-4f);
  EXPECT_EQ(Rec(0).ProjectileCount, 1);
  EXPECT_EQ(Rec(1).ProjectileCount, 0);
}

TEST_F(PadInputTest, APadPulledOutLeavesItsSeatCentredOnTheKeyboardAndSaysSo) {
  Tilt(1, 32767);
  Press(1, SDL_CONTROLLER_BUTTON_A);
  Level();
  EXPECT_LT(Turns().second, -0.5f);
  EXPECT_EQ(Notice(), "");

  PullOut(1);
  for (int frame = 0; frame < 3; ++frame) {
    Level();
    const int shots = Rec(1).ProjectileCount;
    EXPECT_EQ(Turns().second, 0.0f) << frame;
    EXPECT_EQ(Rec(1).ProjectileCount, shots) << frame;
  }
  EXPECT_EQ(Notice(), "Контроллер 2 отключён, на клавиатуре: " + platform::Cp1251ToUtf8(PlayerNames[1]));

  // The seat's keys still work meanwhile, and the other pad was never disturbed.
  Tilt(0, 32767);
  Level();
  EXPECT_NEAR(Turns().first, 1.0f, 1e-4f);

  // Plugged in again it takes the free number 2, and the seat flies with it.
  pad_[1] = PlugIn();
  Tilt(1, -32768);
  Level();
  EXPECT_NEAR(Turns().second, 1.0f, 1e-4f);
  EXPECT_EQ(Notice(), "Контроллер 2 подключён: " + platform::Cp1251ToUtf8(PlayerNames[1]));
}

TEST_F(PadInputTest, StartOpensTheMenu) {
  World->Mode = kModeGame;
  Press(0, SDL_CONTROLLER_BUTTON_START);
  World->ProcessInput();
  EXPECT_EQ(World->Mode, kModeMenu);
  EXPECT_EQ(World->Match.MatchStopped, 1);
}

// A seat the settings give no controller stays on the keyboard, whatever pads are plugged in.
class NoPadSettingsTest : public PadInputTest {
 protected:
  std::string Settings() const override { return "[Settings]\r\nCollisions=1\r\nGraph=1\r\n"; }
};

TEST_F(NoPadSettingsTest, PadsPluggedInDoNothing) {
  Tilt(0, 32767);
  Tilt(1, 32767);
  Press(0, SDL_CONTROLLER_BUTTON_A);
  Press(1, SDL_CONTROLLER_BUTTON_START);
  World->Mode = kModeGame;
  Level();
  const auto [seat0, seat1] = Turns();
  EXPECT_EQ(seat0, 0.0f);
  EXPECT_EQ(seat1, 0.0f);
  EXPECT_EQ(Rec(0).ProjectileCount, 0);
  EXPECT_EQ(World->Mode, kModeGame);
  EXPECT_FALSE(World->Pads.Connected(1)) << "nothing was opened";
}

}  // namespace
