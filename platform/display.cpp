// display.cpp: SDL's display-mode list and full-screen switching, checked against what SDL really did.
#include "platform/display.h"

#include <SDL.h>

#include <algorithm>

#include "platform/sdl_window.h"

namespace platform {
namespace {

// Falls back to display 0 when there is no SDL window or SDL reports an error with a negative
// index, so callers always get an index they can pass on to SDL.
int DisplayOf(Window* window) {
  SDL_Window* sdl = SdlWindowOf(window);
  const int index = sdl ? SDL_GetWindowDisplayIndex(sdl) : 0;
  return index < 0 ? 0 : index;
}

DisplayMode FromSdl(const SDL_DisplayMode& m) { return DisplayMode{m.w, m.h, m.refresh_rate}; }

// A refresh of 0 or less accepts any rate: Matches(m, 1920, 1080, 0) takes a 1920x1080 mode at 60
// or at 144 Hz, while a refresh of 60 takes only the 60 Hz one.
bool Matches(const SDL_DisplayMode& m, int width, int height, int refresh) {
  return m.w == width && m.h == height && (refresh <= 0 || m.refresh_rate == refresh);
}

}  // namespace

// SDL lists one entry per pixel format, which FromSdl drops, so entries equal in width, height and
// refresh are kept once, at the first place SDL gave them, and SDL's order is otherwise kept.
std::vector<DisplayMode> ListDisplayModes() {
  std::vector<DisplayMode> modes;
  const int display = 0;
  const int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
    const DisplayMode mode = FromSdl(m);
    const bool seen = std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& d) {
      return d.width == mode.width && d.height == mode.height && d.refresh == mode.refresh;
    });
    if (!seen) modes.push_back(mode);
  }
  return modes;
}

DisplayMode CurrentDisplayMode() {
  SDL_DisplayMode m{};
  // A failed query gives an all-zero mode rather than an error.
  if (SDL_GetCurrentDisplayMode(0, &m) != 0) return {};
  return FromSdl(m);
}

DisplayMode DesktopDisplayMode() {
  SDL_DisplayMode m{};
  if (SDL_GetDesktopDisplayMode(0, &m) != 0) return {};
  return FromSdl(m);
}

bool SetFullscreenMode(Window* window, int width, int height, int refresh) {
  SDL_Window* sdl = SdlWindowOf(window);
  if (!sdl) return false;
  const int display = DisplayOf(window);
  const int count = SDL_GetNumDisplayModes(display);
  SDL_DisplayMode wanted{};
  bool listed = false;
  // The loop stops at the first listed match and leaves it in `wanted`, so the exact SDL entry,
  // pixel format included, is the one handed to SDL.
  for (int i = 0; i < count && !listed; ++i) {
    if (SDL_GetDisplayMode(display, i, &wanted) == 0 && Matches(wanted, width, height, refresh)) listed = true;
  }
  if (!listed) return false;
  // The mode is set before full screen is entered; a window that is already full screen is not
  // switched again and keeps only the new mode.
  if (SDL_SetWindowDisplayMode(sdl, &wanted) != 0) return false;
  if ((SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) == 0 &&
      SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) != 0) {
    return false;
  }
  // The display is asked again afterwards, so true means it really reports the requested size and,
  // when one was given, the requested refresh.
  SDL_DisplayMode now{};
  return SDL_GetCurrentDisplayMode(display, &now) == 0 && Matches(now, width, height, refresh);
}

void LeaveFullscreen(Window* window) {
  SDL_Window* sdl = SdlWindowOf(window);
  if (sdl) SDL_SetWindowFullscreen(sdl, 0);
}

bool SetDesktopFullscreen(Window* window) {
  SDL_Window* sdl = SdlWindowOf(window);
  if (sdl == nullptr) return false;
  // Without a window manager nobody moves or sizes a full-screen window: it covers the display
  // only when it was placed there first.
  SDL_Rect bounds{};
  // When the bounds cannot be read, the placement is skipped and desktop full screen is still
  // requested.
  if (SDL_GetDisplayBounds(DisplayOf(window), &bounds) == 0) {
    // The window leaves full screen first, so the border, position and size changes apply to an
    // ordinary window.
    SDL_SetWindowFullscreen(sdl, 0);
    SDL_SetWindowBordered(sdl, SDL_FALSE);
    SDL_SetWindowPosition(sdl, bounds.x, bounds.y);
    SDL_SetWindowSize(sdl, bounds.w, bounds.h);
  }
  return SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

void SetWindowed(Window* window, int width, int height) {
  SDL_Window* sdl = SdlWindowOf(window);
  if (!sdl) return;
  SDL_SetWindowFullscreen(sdl, 0);
  SDL_SetWindowAlwaysOnTop(sdl, SDL_FALSE);
  SDL_SetWindowBordered(sdl, SDL_TRUE);
  SDL_SetWindowResizable(sdl, SDL_TRUE);
  SDL_DisplayMode desktop{};
  // Too large a request is cut to the desktop: 2560x1440 on a 1920x1080 desktop becomes 1920x1080,
  // and the max below keeps zero or negative sizes at 1 pixel.
  if (SDL_GetDesktopDisplayMode(DisplayOf(window), &desktop) == 0) {
    width = std::min(width, desktop.w);
    height = std::min(height, desktop.h);
  }
  SDL_SetWindowSize(sdl, std::max(width, 1), std::max(height, 1));
  SDL_SetWindowPosition(sdl, SDL_WINDOWPOS_CENTERED_DISPLAY(DisplayOf(window)),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(DisplayOf(window)));
}

// Both values are zeroed first, so a missing window reads as 0x0; the drawable size is in pixels,
// which can differ from the window's size in screen coordinates.
void WindowSize(const Window* window, int& width, int& height) {
  width = 0;
  height = 0;
  SDL_Window* sdl = SdlWindowOf(const_cast<Window*>(window));
  if (sdl) SDL_GL_GetDrawableSize(sdl, &width, &height);
}

}  // namespace platform
