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
#include "tests/support/virtual_pad.h"

namespace {

using namespace std::chrono_literals;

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

void Fly(VirtualPad& first, VirtualPad& second, std::atomic<bool>& done) {
  while (!done && !InPlay()) std::this_thread::sleep_for(50ms);
  if (done) return;
  std::this_thread::sleep_for(1s);  // the match settles
  Report();
  first.Tilt(32767);
  first.Press(SDL_CONTROLLER_BUTTON_A);
  second.Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  second.Press(SDL_CONTROLLER_BUTTON_A);
  std::puts("steer");
  std::fflush(stdout);
  std::this_thread::sleep_for(2500ms);
  first.Tilt(0);
  first.Press(SDL_CONTROLLER_BUTTON_A, false);
  second.Press(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  second.Press(SDL_CONTROLLER_BUTTON_A, false);
  Report();
  second.PullOut();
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
  VirtualPad first, second;
  if (!first.Attached() || !second.Attached()) {
    std::fprintf(stderr, "pad_game: no virtual controller: %s\n", SDL_GetError());
    return 1;
  }
  std::atomic<bool> done{false};
  std::thread pilot(Fly, std::ref(first), std::ref(second), std::ref(done));
  const int code = RunGame(argc, argv);
  done = true;
  pilot.join();
  // The game shut SDL down on its way out, which let the devices go.
  first.Forget();
  second.Forget();
  return code;
}
