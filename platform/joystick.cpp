// joystick.cpp: the first SDL joystick or game controller, opened lazily and reopened after unplugging.
#include "platform/joystick.h"

#include <SDL.h>

#include <functional>
#include <utility>

namespace platform {
namespace {

// At most one of these is open: the controller when SDL knows a mapping for the device (its
// "first button" is then A wherever the driver numbers it), else the raw joystick.
SDL_GameController* g_controller = nullptr;
SDL_Joystick* g_joystick = nullptr;
bool g_subsystem_failed = false;

bool EnsureSubsystem() {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) return true;
  // Shutting the subsystem down (SDL_Quit) already freed whatever was open: forget it unclosed.
  g_controller = nullptr;
  g_joystick = nullptr;
  // Failing once (no joystick support in this SDL) means failing every frame: don't retry.
  if (g_subsystem_failed) return false;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    g_subsystem_failed = true;
    return false;
  }
  return true;
}

bool IsOpenAndAttached() {
  if (g_controller != nullptr) return SDL_GameControllerGetAttached(g_controller) == SDL_TRUE;
  if (g_joystick != nullptr) return SDL_JoystickGetAttached(g_joystick) == SDL_TRUE;
  return false;
}

bool OpenFirstDevice() {
  if (SDL_NumJoysticks() < 1) return false;
  if (SDL_IsGameController(0) == SDL_TRUE) {
    g_controller = SDL_GameControllerOpen(0);
    if (g_controller != nullptr) return true;
  }
  g_joystick = SDL_JoystickOpen(0);
  return g_joystick != nullptr;
}

}  // namespace

void CloseJoystick() {
  if (g_controller != nullptr) SDL_GameControllerClose(g_controller);
  if (g_joystick != nullptr) SDL_JoystickClose(g_joystick);
  g_controller = nullptr;
  g_joystick = nullptr;
}

namespace {
std::function<bool(JoyPosition&)> g_joystick_source;
}  // namespace

void SetJoystickSource(std::function<bool(JoyPosition&)> source) { g_joystick_source = std::move(source); }

bool JoyGetPos(JoyPosition& out) {
  if (g_joystick_source) return g_joystick_source(out);
  if (!EnsureSubsystem()) return false;
  // A poll, like the call it replaces: the state is fresh even when no event pump ran since the
  // last frame, and a device plugged in or pulled out since then is noticed now.
  SDL_JoystickUpdate();
  if (!IsOpenAndAttached()) {
    CloseJoystick();
    if (!OpenFirstDevice()) return false;
  }

  JoyPosition pos;
  if (g_controller != nullptr) {
    pos.x = JoyAxisFromSdl(SDL_GameControllerGetAxis(g_controller, SDL_CONTROLLER_AXIS_LEFTX));
    pos.y = JoyAxisFromSdl(SDL_GameControllerGetAxis(g_controller, SDL_CONTROLLER_AXIS_LEFTY));
    SDL_Joystick* raw = SDL_GameControllerGetJoystick(g_controller);
    if (raw != nullptr && SDL_JoystickNumAxes(raw) > 2) {
      pos.z = JoyAxisFromSdl(SDL_JoystickGetAxis(raw, 2));
    }
    if (SDL_GameControllerGetButton(g_controller, SDL_CONTROLLER_BUTTON_A) != 0) pos.buttons |= 1;
    if (SDL_GameControllerGetButton(g_controller, SDL_CONTROLLER_BUTTON_B) != 0) pos.buttons |= 2;
  } else {
    const int axes = SDL_JoystickNumAxes(g_joystick);
    const int buttons = SDL_JoystickNumButtons(g_joystick);
    // A device without an axis reports it centred rather than pinned to one end.
    pos.x = JoyAxisFromSdl(axes > 0 ? SDL_JoystickGetAxis(g_joystick, 0) : 0);
    pos.y = JoyAxisFromSdl(axes > 1 ? SDL_JoystickGetAxis(g_joystick, 1) : 0);
    if (axes > 2) pos.z = JoyAxisFromSdl(SDL_JoystickGetAxis(g_joystick, 2));
    if (buttons > 0 && SDL_JoystickGetButton(g_joystick, 0) != 0) pos.buttons |= 1;
    if (buttons > 1 && SDL_JoystickGetButton(g_joystick, 1) != 0) pos.buttons |= 2;
  }
  out = pos;
  return true;
}

}  // namespace platform
