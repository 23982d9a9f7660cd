// game_pads.cpp: see game_pads.h.
#include "platform/game_pads.h"

#include <SDL.h>

#include <algorithm>

namespace platform {
namespace {

// Centred stick (32768) and nothing held; Reading hands out a reference to it for any number that
// is not connected, so it must live as long as the program.
const PadReading kReleased{};
const std::string kNoName;

bool Held(SDL_GameController* pad, SDL_GameControllerButton button) {
  return SDL_GameControllerGetButton(pad, button) != 0;
}

// Reports the state as of the last SDL_GameControllerUpdate, which Poll calls before it reads
// every open slot.
PadReading Read(SDL_GameController* pad) {
  PadReading r;
  r.y = JoyAxisFromSdl(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
  r.up = Held(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
  r.down = Held(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  r.fire = Held(pad, SDL_CONTROLLER_BUTTON_A);
  r.next_weapon = Held(pad, SDL_CONTROLLER_BUTTON_B);
  r.menu = Held(pad, SDL_CONTROLLER_BUTTON_START);
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && !r.any_button; ++b) {
    r.any_button = Held(pad, static_cast<SDL_GameControllerButton>(b));
  }
  return r;
}

}  // namespace

// Number n lives in slots_[n - 1], so number 3 is index 2; a number out of range or an empty slot
// yields null, which the accessors turn into kReleased and kNoName.
const GamePads::Slot* GamePads::SlotFor(int number) const {
  if (number < 1 || number > kMaxPads) return nullptr;
  const Slot& slot = slots_[static_cast<size_t>(number - 1)];
  return slot.controller != nullptr ? &slot : nullptr;
}

bool GamePads::Connected(int number) const { return SlotFor(number) != nullptr; }

const PadReading& GamePads::Reading(int number) const {
  const Slot* slot = SlotFor(number);
  return slot ? slot->reading : kReleased;
}

const std::string& GamePads::Name(int number) const {
  const Slot* slot = SlotFor(number);
  return slot ? slot->name : kNoName;
}

// find_if takes the first empty slot, which is the lowest free number. Only a full set of slots
// returns false, which stops Poll's scan; a failed open returns true so the scan goes on.
bool GamePads::OpenNew(int device, std::vector<PadChange>& changes) {
  const auto free_slot = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.controller == nullptr; });
  if (free_slot == slots_.end()) return false;  // all numbers taken: the rest wait for one to go
  SDL_GameController* pad = SDL_GameControllerOpen(device);
  if (pad == nullptr) return true;  // gone again, or unusable: nothing to number
  free_slot->controller = pad;
  free_slot->instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  const char* name = SDL_GameControllerName(pad);
  free_slot->name = name ? name : "";
  free_slot->reading = Read(pad);
  changes.push_back({static_cast<int>(free_slot - slots_.begin()) + 1, true, free_slot->name});
  return true;
}

std::vector<PadChange> GamePads::Poll() {
  std::vector<PadChange> changes;
  // Handles from before the subsystem went away are stale, so the slots are dropped without
  // closing them, and the subsystem is started afresh below.
  if (started_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
    // Shut down under us (SDL_Quit): whatever was open is already freed.
    slots_ = {};
    started_ = false;
  }
  if (!started_) {
    // failed_ is never cleared: a failed start is tried once, and every later Poll returns no
    // changes.
    if (failed_) return changes;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      failed_ = true;
      return changes;
    }
    started_ = true;
  }
  // A poll rather than events: fresh even where no event pump runs (the settings program), and a
  // device plugged in or pulled out since the last call is noticed now.
  SDL_GameControllerUpdate();

  // Pulled-out pads are let go before new devices are opened, so a pad swapped in during one poll
  // can take the number just freed.
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    if (slot.controller == nullptr || SDL_GameControllerGetAttached(slot.controller) == SDL_TRUE) continue;
    SDL_GameControllerClose(slot.controller);
    changes.push_back({static_cast<int>(i) + 1, false, slot.name});
    slot = Slot{};
  }
  const int devices = SDL_NumJoysticks();
  for (int device = 0; device < devices; ++device) {
    if (SDL_IsGameController(device) != SDL_TRUE) continue;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
    const bool known = std::any_of(slots_.begin(), slots_.end(), [id](const Slot& s) { return s.controller && s.instance == id; });
    // Devices left over when the slots are full get numbers at a later poll, once one frees.
    if (!known && !OpenNew(device, changes)) break;
  }
  for (Slot& slot : slots_) {
    if (slot.controller != nullptr) slot.reading = Read(slot.controller);
  }
  // Removals and openings were gathered in two passes; pad 3 pulled and pad 1 opened come out as
  // [1, 3].
  std::sort(changes.begin(), changes.end(), [](const PadChange& a, const PadChange& b) { return a.number < b.number; });
  return changes;
}

// After SDL_Quit the handles are already freed and are not closed again; either way the slots
// empty and the next Poll starts the subsystem anew.
void GamePads::Close() {
  if (!started_) return;
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) {
    for (Slot& slot : slots_) {
      if (slot.controller != nullptr) SDL_GameControllerClose(slot.controller);
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  slots_ = {};
  started_ = false;
}

}  // namespace platform
