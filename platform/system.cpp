// system.cpp: SDL start-up for the subsystems the programs use.
#include "platform/system.h"

#include <SDL.h>

#include <cstdio>

namespace platform {

bool Init(ScreenSaver screen_saver) {
  // The programs handle their own quit path; SDL must not turn a stray Ctrl+C or window close
  // into a quit event behind the game's back.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A full-screen game window that minimises itself when it loses the foreground is what the
  // game does on purpose; SDL must not do it on its own first.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, screen_saver == ScreenSaver::Leave ? "1" : "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "No display to open a window on: %s\n", SDL_GetError());
    return false;
  }
  // When no real display answers, SDL falls back to drivers that draw nowhere; a game running
  // invisibly is worse than one that says it cannot start. Tests ask for those drivers by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  const bool headless = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
  if (headless && !(requested && SDL_strcasecmp(requested, driver) == 0)) {
    std::fprintf(stderr, "No display to open a window on (is DISPLAY set?)\n");
    SDL_Quit();
    return false;
  }
  // Joysticks are optional: a machine without the subsystem still plays from the keyboard.
  SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  return true;
}

void Shutdown() { SDL_Quit(); }

bool ScreenSaverAllowed() { return SDL_IsScreenSaverEnabled() == SDL_TRUE; }

}  // namespace platform
