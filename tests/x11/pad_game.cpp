// pad_game.cpp: the real game, in its own process, with two virtual game controllers plugged in,
// for pad_match.sh. The controllers are attached before the game starts, so it finds them as it
// would find two pads already plugged in. Once a match is under way a thread flies them as two
// players would, prints what each seat did, and then pulls the second pad out:
//
//   steer                      the pads are being flown now (the script holds the seats' keys)
//   seat <n> <angle> <height>  each seat's heading and height before and after, twice
//   unplugged                  the second pad is gone
//
// Pad 1 climbs with its left stick pulled back; pad 2 with its d-pad. Both hold fire.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "game/game_main.h"
#include "game/globals.h"
#include "game/world.h"

namespace {

using namespace std::chrono_literals;

SDL_Joystick* PlugIn() {
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  return index < 0 ? nullptr : SDL_JoystickOpen(index);
}

// The match's state is read from this thread without locks: a test harness watching floats the
// game thread writes, where a torn read would at worst fail the test, never the game.
bool InPlay() { return World != nullptr && World->Mode == kModeGame && World->Match.MatchStopped == 0; }

void Report() {
  for (int s = 0; s <= World->Match.LastSeat && s < 4; ++s) {
    const TPlayerRecord& r = World->Match.Seats[static_cast<size_t>(s)]->Rec;
    std::printf("seat %d %.3f %.3f\n", s + 1, static_cast<double>(r.Angle), static_cast<double>(r.Y));
  }
  std::fflush(stdout);
}

void Fly(SDL_Joystick* first, SDL_Joystick* second, std::atomic<bool>& done) {
  while (!done && !InPlay()) std::this_thread::sleep_for(50ms);
  if (done) return;
  std::this_thread::sleep_for(1s);  // the match settles
  Report();
  SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_LEFTY, 32767);
  SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  std::puts("steer");
  std::fflush(stdout);
  std::this_thread::sleep_for(2500ms);
  SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_LEFTY, 0);
  SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
  SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_RELEASED);
  SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
  Report();
  const SDL_JoystickID id = SDL_JoystickInstanceID(second);
  SDL_JoystickClose(second);
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  std::puts("unplugged");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // Without a window manager the game's window may never be told it has the focus, and SDL drops
  // controller input while no window has it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Starting SDL here, before the game does, would otherwise turn SIGTERM into a quit event the
  // game never asked for; the game starts SDL without signal handlers.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "pad_game: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Joystick* first = PlugIn();
  SDL_Joystick* second = PlugIn();
  if (first == nullptr || second == nullptr) {
    std::fprintf(stderr, "pad_game: no virtual controller: %s\n", SDL_GetError());
    return 1;
  }
  std::atomic<bool> done{false};
  std::thread pilot(Fly, first, second, std::ref(done));
  const int code = RunGame(argc, argv);
  done = true;
  pilot.join();
  return code;
}
