// context.cpp: the game's GL context on its SDL window, presenting, vsync and the display mode.
#include <SDL.h>

#include <cstdlib>

#include "gl/opengl_ext.h"
#include "platform/display.h"
#include "platform/message_box.h"
#include "platform/sdl_window.h"

namespace {

// The game has one context for its whole run, on its main window.
platform::Window* RenderWindow = nullptr;
SDL_GLContext RenderContext = nullptr;
bool SwapControl = false;

[[noreturn]] void FailContext(const char* text) {
  platform::ShowMessageBox({"Error", text, platform::MessageIcon::Error});
  // Exit code 0 is what the game has always returned here; scripts that start it rely on the
  // message, not the code.
  std::exit(0);
}

}  // namespace

void CreateRenderContext(platform::Window* window) {
  SDL_Window* sdl = platform::SdlWindowOf(window);
  // The pixel format is chosen when an OpenGL window is created; a window without one has none
  // to offer.
  if (!sdl || (SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL) == 0) {
    FailContext("Unable to find a suitable pixel format");
  }
  SDL_GLContext context = SDL_GL_CreateContext(sdl);
  if (!context) FailContext("Unable to create an OpenGL rendering context");
  // The depth buffer is the part of the format the drawing cannot do without. (Double buffering is
  // asked for too, but an offscreen surface, as tests use, has a single buffer and works the same.)
  int depth = 0;
  if (SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth) != 0 || depth < 16) {
    SDL_GL_DeleteContext(context);
    FailContext("Unable to set the pixel format");
  }
  SDL_GL_MakeCurrent(sdl, context);
  RenderWindow = window;
  RenderContext = context;
  // Setting the interval the driver already has changes nothing and tells whether it can be set.
  SwapControl = SDL_GL_SetSwapInterval(SDL_GL_GetSwapInterval()) == 0;
}

void PresentFrame(platform::Window* window) {
  SDL_Window* sdl = platform::SdlWindowOf(window);
  if (sdl) SDL_GL_SwapWindow(sdl);
}

void ReleaseRenderContext() {
  if (!RenderContext) return;
  SDL_GL_MakeCurrent(platform::SdlWindowOf(RenderWindow), nullptr);
  SDL_GL_DeleteContext(RenderContext);
  RenderContext = nullptr;
  SwapControl = false;
}

bool EnterFullscreenMode(int32_t width, int32_t height, int32_t refresh) {
  return platform::SetFullscreenMode(RenderWindow, width, height, refresh > 0 ? refresh : 0);
}

void RestoreDisplayMode() { platform::LeaveFullscreen(RenderWindow); }

bool HasSwapControl() { return SwapControl; }

void ApplyVerticalSync(bool vsync) {
  if (!SwapControl) return;
  const int wanted = vsync ? 1 : 0;
  if (SDL_GL_GetSwapInterval() != wanted) SDL_GL_SetSwapInterval(wanted);
}
