// sdl_window.h: the SDL window under a platform window, for the code that owns the GL context.
#pragma once

struct SDL_Window;

namespace platform {

struct Window;
SDL_Window* SdlWindowOf(Window* window);

}  // namespace platform
