// test_keyboard.cpp: the keyboard snapshot's key codes and joystick 1, the two polled input devices.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/joystick.h"
#include "platform/keyboard.h"

namespace {

using platform::KeyboardSnapshot;

// The snapshot with only `scancode` held down.
KeyboardSnapshot Press(int scancode, platform::KeyLayout layout) {
  std::vector<uint8_t> state(SDL_NUM_SCANCODES, 0);
  state[scancode] = 1;
  return platform::SnapshotFromScancodes(state.data(), static_cast<int>(state.size()), layout);
}

std::vector<int> PressedCodes(const KeyboardSnapshot& snapshot) {
  std::vector<int> codes;
  for (int vk = 0; vk < 256; ++vk) {
    if (snapshot[vk] != 0) codes.push_back(vk);
  }
  return codes;
}

// SDL's own layout needs its video subsystem; the dummy driver gives the default US keymap.
class KeyboardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_F(KeyboardTest, EveryDefaultBindingHasAKeyThatPressesIt) {
  const uint8_t defaults[4][9] = {
      {0x57, 0x53, 0x20, 0x14, 0x51, 0x45, 0x5A, 0x58, 0x43},
      {0x26, 0x28, 0x10, 0x27, 0x11, 0x2E, 0x23, 0x22, 0x5D},
      {0x39, 0x4F, 0x30, 0x4B, 0x38, 0x49, 0x2D, 0x50, 0x4C},
      {0x68, 0x65, 0x60, 0x6F, 0x69, 0x67, 0x66, 0x64, 0x6E},
  };
  for (int seat = 0; seat < 4; ++seat) {
    for (int control = 0; control < 9; ++control) {
      const uint8_t vk = defaults[seat][control];
      bool reachable = false;
      for (int sc = 0; sc < SDL_NUM_SCANCODES && !reachable; ++sc) {
        reachable = Press(sc, &platform::CurrentLayoutKey)[vk] == platform::kKeyPressed;
      }
      EXPECT_TRUE(reachable) << "seat " << seat + 1 << " control " << control << " code 0x"
                             << std::hex << int{vk};
    }
  }
}

TEST_F(KeyboardTest, EachKeySetsExactlyItsCodes) {
  struct Case {
    SDL_Scancode scancode;
    std::vector<int> codes;
  };
  const Case cases[] = {
      // Either side of a modifier presses the generic code the bindings use, and its own.
      {SDL_SCANCODE_LSHIFT, {0x10, 0xA0}},
      {SDL_SCANCODE_RSHIFT, {0x10, 0xA1}},
      {SDL_SCANCODE_LCTRL, {0x11, 0xA2}},
      {SDL_SCANCODE_RCTRL, {0x11, 0xA3}},
      {SDL_SCANCODE_LALT, {0x12, 0xA4}},
      {SDL_SCANCODE_RALT, {0x12, 0xA5}},
      // The keypad and the main block are different keys to the game.
      {SDL_SCANCODE_KP_0, {0x60}},
      {SDL_SCANCODE_0, {0x30}},
      {SDL_SCANCODE_KP_5, {0x65}},
      {SDL_SCANCODE_5, {0x35}},
      {SDL_SCANCODE_KP_9, {0x69}},
      {SDL_SCANCODE_9, {0x39}},
      {SDL_SCANCODE_KP_DIVIDE, {0x6F}},
      {SDL_SCANCODE_SLASH, {0xBF}},
      {SDL_SCANCODE_KP_MULTIPLY, {0x6A}},
      {SDL_SCANCODE_KP_MINUS, {0x6D}},
      {SDL_SCANCODE_MINUS, {0xBD}},
      {SDL_SCANCODE_KP_PLUS, {0x6B}},
      {SDL_SCANCODE_KP_PERIOD, {0x6E}},
      {SDL_SCANCODE_PERIOD, {0xBE}},
      {SDL_SCANCODE_KP_ENTER, {0x0D}},
      {SDL_SCANCODE_RETURN, {0x0D}},
      {SDL_SCANCODE_F1, {0x70}},
      {SDL_SCANCODE_F12, {0x7B}},
      {SDL_SCANCODE_ESCAPE, {0x1B}},
      {SDL_SCANCODE_PAUSE, {0x13}},
      {SDL_SCANCODE_LEFT, {0x25}},
      {SDL_SCANCODE_HOME, {0x24}},
      {SDL_SCANCODE_PAGEUP, {0x21}},
      {SDL_SCANCODE_LGUI, {0x5B}},
      {SDL_SCANCODE_RGUI, {0x5C}},
      {SDL_SCANCODE_GRAVE, {0xC0}},
      {SDL_SCANCODE_LEFTBRACKET, {0xDB}},
      {SDL_SCANCODE_APOSTROPHE, {0xDE}},
      {SDL_SCANCODE_NONUSBACKSLASH, {0xE2}},
      {SDL_SCANCODE_NUMLOCKCLEAR, {0x90}},
      {SDL_SCANCODE_SCROLLLOCK, {0x91}},
      {SDL_SCANCODE_PRINTSCREEN, {0x2C}},
      {SDL_SCANCODE_A, {0x41}},
      {SDL_SCANCODE_Z, {0x5A}},
  };
  for (const Case& c : cases) {
    const KeyboardSnapshot snapshot = Press(c.scancode, &platform::CurrentLayoutKey);
    EXPECT_EQ(PressedCodes(snapshot), c.codes) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(snapshot[c.codes[0]], platform::kKeyPressed) << SDL_GetScancodeName(c.scancode);
    // A key message names the generic code, so releasing right Ctrl binds 0x11 like the left.
    EXPECT_EQ(platform::VirtualKeyFromScancode(c.scancode), c.codes[0])
        << SDL_GetScancodeName(c.scancode);
  }
}

TEST_F(KeyboardTest, ReleasingOneShiftKeepsShiftPressedWhileTheOtherIsHeld) {
  std::vector<uint8_t> state(SDL_NUM_SCANCODES, 0);
  state[SDL_SCANCODE_LSHIFT] = 1;
  state[SDL_SCANCODE_RSHIFT] = 1;
  state[SDL_SCANCODE_W] = 1;
  EXPECT_EQ(PressedCodes(platform::SnapshotFromScancodes(state.data(), SDL_NUM_SCANCODES,
                                                         &platform::CurrentLayoutKey)),
            (std::vector<int>{0x10, 0x57, 0xA0, 0xA1}));
  state[SDL_SCANCODE_LSHIFT] = 0;
  EXPECT_EQ(PressedCodes(platform::SnapshotFromScancodes(state.data(), SDL_NUM_SCANCODES,
                                                         &platform::CurrentLayoutKey)),
            (std::vector<int>{0x10, 0x57, 0xA1}));
}

// A French-style layout: letters moved, the digit row typing symbols, M on the semicolon key.
int AzertyKey(int scancode) {
  switch (scancode) {
    case SDL_SCANCODE_Q: return 'a';
    case SDL_SCANCODE_A: return 'q';
    case SDL_SCANCODE_W: return 'z';
    case SDL_SCANCODE_Z: return 'w';
    case SDL_SCANCODE_SEMICOLON: return 'm';
    case SDL_SCANCODE_M: return ',';
    case SDL_SCANCODE_1: return '&';
    case SDL_SCANCODE_2: return 0xE9;  // e acute
    // A layout that put a letter on a keypad or function key would still not move those.
    case SDL_SCANCODE_KP_8: return 'x';
    case SDL_SCANCODE_F1: return 'y';
    default: return 0;
  }
}

TEST(KeyboardLayoutTest, LettersFollowTheLayoutAndEverythingElseThePosition) {
  const std::pair<SDL_Scancode, int> cases[] = {
      {SDL_SCANCODE_Q, 'A'},       {SDL_SCANCODE_A, 'Q'},    {SDL_SCANCODE_W, 'Z'},
      {SDL_SCANCODE_Z, 'W'},       {SDL_SCANCODE_SEMICOLON, 'M'},
      {SDL_SCANCODE_1, '1'},       {SDL_SCANCODE_2, '2'},    {SDL_SCANCODE_M, 'M'},
      {SDL_SCANCODE_KP_8, 0x68},   {SDL_SCANCODE_F1, 0x70},  {SDL_SCANCODE_SPACE, 0x20},
  };
  for (const auto& [scancode, vk] : cases) {
    EXPECT_EQ(platform::VirtualKeyFromScancode(scancode, &AzertyKey), vk)
        << SDL_GetScancodeName(scancode);
    EXPECT_EQ(PressedCodes(Press(scancode, &AzertyKey)), std::vector<int>{vk})
        << SDL_GetScancodeName(scancode);
  }
  // Without a layout the letters stay where a US keyboard has them.
  EXPECT_EQ(platform::VirtualKeyFromScancode(SDL_SCANCODE_Q, nullptr), 'Q');
}

TEST(KeyboardLayoutTest, KeysWithoutACodeAndOutOfRangeInputsPressNothing) {
  for (const SDL_Scancode sc :
       {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_INTERNATIONAL1, SDL_SCANCODE_AC_BACK}) {
    EXPECT_TRUE(PressedCodes(Press(sc, &AzertyKey)).empty()) << SDL_GetScancodeName(sc);
    EXPECT_EQ(platform::VirtualKeyFromScancode(sc, &AzertyKey), 0) << SDL_GetScancodeName(sc);
  }
  EXPECT_EQ(platform::VirtualKeyFromScancode(-1, &AzertyKey), 0);
  EXPECT_EQ(platform::VirtualKeyFromScancode(SDL_NUM_SCANCODES, &AzertyKey), 0);

  // A state array longer than the table is read only as far as the table goes.
  std::vector<uint8_t> state(SDL_NUM_SCANCODES + 64, 1);
  std::fill(state.begin(), state.begin() + SDL_NUM_SCANCODES, 0);
  EXPECT_TRUE(PressedCodes(platform::SnapshotFromScancodes(
                               state.data(), static_cast<int>(state.size()), &AzertyKey))
                  .empty());
  EXPECT_TRUE(PressedCodes(platform::SnapshotFromScancodes(nullptr, 10, &AzertyKey)).empty());
}

TEST_F(KeyboardTest, SnapshotOfSdlStateIsEmptyWithNoKeyDown) {
  KeyboardSnapshot snapshot;
  snapshot.fill(0xEE);
  platform::ReadKeyboardSnapshot(snapshot);
  EXPECT_TRUE(PressedCodes(snapshot).empty());
}

TEST(JoystickAxisTest, SdlRangeMapsOntoTheFullUnsignedRange) {
  EXPECT_EQ(platform::JoyAxisFromSdl(-32768), 0u);
  EXPECT_EQ(platform::JoyAxisFromSdl(0), 32768u);
  EXPECT_EQ(platform::JoyAxisFromSdl(32767), 65535u);
  EXPECT_EQ(platform::JoyAxisFromSdl(-40000), 0u);
  EXPECT_EQ(platform::JoyAxisFromSdl(40000), 65535u);
}

// Virtual joysticks stand in for devices: SDL treats them like real ones, including unplugging.
class JoystickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real joystick is attached";
  }
  void TearDown() override {
    platform::CloseJoystick();
    if (handle_ != nullptr) SDL_JoystickClose(handle_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  // Attaches a virtual device and opens it, so the test can move its axes and press its buttons.
  void Attach(SDL_JoystickType type, int axes, int buttons) {
    index_ = SDL_JoystickAttachVirtual(type, axes, buttons, 0);
    ASSERT_GE(index_, 0) << SDL_GetError();
    handle_ = SDL_JoystickOpen(index_);
    ASSERT_NE(handle_, nullptr) << SDL_GetError();
  }

  void Detach() {
    SDL_JoystickClose(handle_);
    handle_ = nullptr;
    SDL_JoystickDetachVirtual(index_);
    index_ = -1;
  }

  int index_ = -1;
  SDL_Joystick* handle_ = nullptr;
};

TEST_F(JoystickTest, RawJoystickReportsAxesAndButtonBitsAndSurvivesUnplugging) {
  platform::JoyPosition pos;
  pos.x = 123;
  EXPECT_FALSE(platform::JoyGetPos(pos));
  EXPECT_EQ(pos.x, 123u) << "a failed read must leave the position alone";

  Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 3, 2);
  ASSERT_FALSE(SDL_IsGameController(index_));
  SDL_JoystickSetVirtualAxis(handle_, 0, -32768);
  SDL_JoystickSetVirtualAxis(handle_, 1, 32767);
  SDL_JoystickSetVirtualAxis(handle_, 2, 0);
  SDL_JoystickSetVirtualButton(handle_, 1, SDL_PRESSED);
  ASSERT_TRUE(platform::JoyGetPos(pos));
  EXPECT_EQ(pos.x, 0u);
  EXPECT_EQ(pos.y, 65535u);
  EXPECT_EQ(pos.z, 32768u);
  EXPECT_EQ(pos.buttons, 2u);

  SDL_JoystickSetVirtualButton(handle_, 0, SDL_PRESSED);
  ASSERT_TRUE(platform::JoyGetPos(pos));
  EXPECT_EQ(pos.buttons, 3u);

  Detach();
  EXPECT_FALSE(platform::JoyGetPos(pos));

  // Plugged in again (a new device to SDL): found on the next read, without any reset.
  Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2);
  SDL_JoystickSetVirtualAxis(handle_, 1, -32768);
  SDL_JoystickSetVirtualButton(handle_, 0, SDL_PRESSED);
  ASSERT_TRUE(platform::JoyGetPos(pos));
  EXPECT_EQ(pos.y, 0u);
  EXPECT_EQ(pos.z, 0u);
  EXPECT_EQ(pos.buttons, 1u);
}

TEST_F(JoystickTest, GameControllerAnswersWithLeftStickAndButtonsAAndB) {
  Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 4, 4);
  // A mapping that puts the controller's controls on other raw numbers than the plain joystick
  // path reads, so the test tells which path ran.
  // A mapping names the device by its GUID without the name checksum in bytes 2 and 3.
  SDL_JoystickGUID device = SDL_JoystickGetDeviceGUID(index_);
  device.data[2] = device.data[3] = 0;
  char guid[64];
  SDL_JoystickGetGUIDString(device, guid, sizeof guid);
  const std::string mapping =
      std::string(guid) + ",Test pad,a:b3,b:b2,leftx:a3,lefty:a2,platform:Linux,";
  ASSERT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(index_));

  SDL_JoystickSetVirtualAxis(handle_, 3, 32767);   // left stick x
  SDL_JoystickSetVirtualAxis(handle_, 2, -32768);  // left stick y
  SDL_JoystickSetVirtualButton(handle_, 3, SDL_PRESSED);  // A
  SDL_JoystickSetVirtualButton(handle_, 0, SDL_PRESSED);  // unmapped, must not count
  platform::JoyPosition pos;
  ASSERT_TRUE(platform::JoyGetPos(pos));
  EXPECT_EQ(pos.x, 65535u);
  EXPECT_EQ(pos.y, 0u);
  EXPECT_EQ(pos.buttons, 1u);

  SDL_JoystickSetVirtualButton(handle_, 3, SDL_RELEASED);
  SDL_JoystickSetVirtualButton(handle_, 2, SDL_PRESSED);  // B
  ASSERT_TRUE(platform::JoyGetPos(pos));
  EXPECT_EQ(pos.buttons, 2u);
}

}  // namespace
