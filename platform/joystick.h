// joystick.h: joystick 1, polled the way the game's input step expects (axes 0..65535, button bits).
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

struct JoyPosition {
  uint32_t x = 0;        // 0 left .. 65535 right, centre near 32768
  uint32_t y = 0;        // 0 up .. 65535 down
  uint32_t z = 0;        // a third axis when the device has one, else 0
  uint32_t buttons = 0;  // bit 0 (1): first button, bit 1 (2): second button
};

// Reads the first joystick. A game controller answers with its left stick and its A and B
// buttons; any other joystick with its axes 0 and 1 and buttons 0 and 1. The device is opened on
// the first call and again after it was unplugged, so the stick may come and go during a match.
// Returns false, leaving `out` alone, when there is no joystick. Main thread only.
bool JoyGetPos(JoyPosition& out);

// Tests substitute the joystick with a function that answers as JoyGetPos does; an empty function
// restores the real device.
void SetJoystickSource(std::function<bool(JoyPosition&)> source);

// Lets the device go (at shutdown, or before SDL's joystick subsystem is shut down).
void CloseJoystick();

// An SDL axis value (-32768..32767) on the 0..65535 scale.
constexpr uint32_t JoyAxisFromSdl(int value) {
  const int shifted = value + 32768;
  return shifted < 0 ? 0u : shifted > 65535 ? 65535u : static_cast<uint32_t>(shifted);
}

}  // namespace platform
