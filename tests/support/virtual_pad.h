// virtual_pad.h: a game controller without hardware. SDL's virtual joystick of the controller
// type, mapped by SDL button for button and axis for axis (button i is controller button i, axis
// i controller axis i). It is plugged in when made and pulled out when destroyed or by PullOut;
// SDL's joystick subsystem must be running meanwhile.
#pragma once

#include <SDL.h>

class VirtualPad {
 public:
  VirtualPad() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index >= 0) handle_ = SDL_JoystickOpen(index);
  }
  ~VirtualPad() { PullOut(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  // False when SDL could not make the device (see SDL_GetError).
  bool Attached() const { return handle_ != nullptr; }

  void PullOut() {
    if (handle_ == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(handle_);
    SDL_JoystickClose(handle_);
    handle_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) {
        SDL_JoystickDetachVirtual(i);
        return;
      }
    }
  }

  // After SDL has been shut down, which let every device go: nothing is left to pull out.
  void Forget() { handle_ = nullptr; }

  void Press(SDL_GameControllerButton button, bool down = true) {
    SDL_JoystickSetVirtualButton(handle_, button, down ? SDL_PRESSED : SDL_RELEASED);
  }
  // The left stick's y: -32768 pushed up .. 32767 pulled down.
  void Tilt(int y) { SDL_JoystickSetVirtualAxis(handle_, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y)); }

 private:
  SDL_Joystick* handle_ = nullptr;
};
