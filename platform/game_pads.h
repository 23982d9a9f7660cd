// game_pads.h: the game controllers the seats fly with, through SDL's GameController API and its
// mapping database (which a user extends with SDL_GAMECONTROLLERCONFIG).
//
// Controllers are numbered 1 to kMaxPads. At the first poll the connected ones take the numbers in
// SDL's device order; later a controller plugged in takes the lowest free number, and a number
// stays with its controller until that is pulled out, so pulling one pad never moves another to a
// different seat. A device SDL has no mapping for is not a controller here (joystick 1 still reads
// it, see joystick.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/joystick.h"
#include "platform/settings_table.h"

// SDL's own handle type, declared as SDL declares it, so that users of this header need no SDL.
using SDL_GameController = struct _SDL_GameController;

namespace platform {

// One controller's controls as the game reads them.
struct PadReading {
  uint32_t y = 32768;  // the left stick on joystick 1's scale: 0 pushed up .. 65535 pulled down
  bool up = false;     // the d-pad
  bool down = false;
  bool fire = false;         // A, the bottom face button
  bool next_weapon = false;  // B, the right face button
  bool menu = false;         // Start
  bool any_button = false;   // any button at all, the d-pad included
};

struct PadChange {
  int number = 0;  // 1 to kMaxPads
  bool connected = false;
  std::string name;  // SDL's name for the controller
};

class GamePads {
 public:
  GamePads() = default;
  ~GamePads() { Close(); }
  GamePads(const GamePads&) = delete;
  GamePads& operator=(const GamePads&) = delete;

  // Opens the controllers plugged in since the last poll, lets go of those pulled out, and reads
  // every one. Returns what connected or went, in number order. Starts SDL's controller subsystem
  // at the first call; without it (an SDL built without joysticks) nothing is ever connected.
  // Main thread only.
  std::vector<PadChange> Poll();

  // number: 1 to kMaxPads; any other number is never connected.
  bool Connected(int number) const;
  // Centred and released for a number that is not connected.
  const PadReading& Reading(int number) const;
  // Empty for a number that is not connected.
  const std::string& Name(int number) const;

  // Lets every controller go, and the subsystem this started. Safe after SDL_Quit.
  void Close();

 private:
  struct Slot {
    SDL_GameController* controller = nullptr;
    int32_t instance = -1;  // SDL's instance id, which a device keeps until it is pulled out
    std::string name;
    PadReading reading;
  };
  const Slot* SlotFor(int number) const;
  bool OpenNew(int device, std::vector<PadChange>& changes);

  std::array<Slot, kMaxPads> slots_{};
  bool started_ = false;
  bool failed_ = false;
};

}  // namespace platform
