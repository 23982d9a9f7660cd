// window.cpp: one SDL window per platform window, and SDL's events translated into the programs' own.
#include "platform/window.h"

#include <SDL.h>

#include <deque>
#include <functional>
#include <utility>

#include "platform/keyboard.h"
#include "platform/sdl_window.h"

namespace platform {

// The header's opaque handle; it holds the SDL window made by CreateWindow, and DestroyWindow
// frees both.
struct Window {
  SDL_Window* sdl = nullptr;
};

namespace {

// The one queue shared by Translate, CreateWindow, PostQuit and PeekEvent; as a function-local
// static it exists from its first use, and events leave it oldest first.
std::deque<Event>& Pending() {
  static std::deque<Event> pending;
  return pending;
}

// Windows reports Shift, Ctrl and Alt releases by their generic codes; the snapshot's left and
// right codes only matter for the snapshot.
uint8_t GenericVirtualKey(uint8_t vk) {
  // Each pair in 0xA0..0xA5 collapses onto one code: 0xA2 and 0xA3 both give 0x10 + 2 / 2 = 0x11,
  // while any code outside that range passes through unchanged.
  if (vk >= 0xA0 && vk <= 0xA5) return static_cast<uint8_t>(0x10 + (vk - 0xA0) / 2);
  return vk;
}

void Translate(const SDL_Event& e) {
  // The default kind is Quit, so every path that sets no kind must return before the push, or a
  // stray Quit would end the message loop.
  Event out;
  switch (e.type) {
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          out.kind = EventKind::Activate;
          out.active = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          break;
        // SIZE_CHANGED covers resizes made by the program, such as PlaceTopmost's, as well as the
        // user's.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          out.kind = EventKind::Size;
          out.width = e.window.data1;
          out.height = e.window.data2;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          out.kind = EventKind::Close;
          break;
        default:
          return;
      }
      break;
    case SDL_KEYUP:
      out.kind = EventKind::KeyUp;
      out.virtual_key = GenericVirtualKey(VirtualKeyFromScancode(e.key.keysym.scancode));
      // A code of 0 from the scancode translation is taken as no key, and the event is dropped.
      if (out.virtual_key == 0) return;
      break;
    case SDL_KEYDOWN:
      // Held keys repeat KEYDOWN; only the first press becomes an event.
      if (e.key.repeat != 0) return;
      out.kind = EventKind::KeyDown;
      out.virtual_key = GenericVirtualKey(VirtualKeyFromScancode(e.key.keysym.scancode));
      out.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      if (out.virtual_key == 0) return;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      out.x = e.button.x;
      out.y = e.button.y;
      // Middle, right and any other buttons fall to the return below and produce nothing.
      if (e.button.button == SDL_BUTTON_LEFT) {
        out.kind = down ? EventKind::LeftButtonDown : EventKind::LeftButtonUp;
      } else if (e.button.button == SDL_BUTTON_X1 || e.button.button == SDL_BUTTON_X2) {
        out.kind = down ? EventKind::SideButtonDown : EventKind::SideButtonUp;
        out.side_button = e.button.button == SDL_BUTTON_X1 ? 1 : 2;
      } else {
        return;
      }
      break;
    }
    case SDL_MOUSEWHEEL: {
      int notches = e.wheel.y;
      // A flipped wheel reports y inverted; negating restores positive as away from the user, so y
      // = -2 flipped gives 2 notches and a delta of 240.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches == 0) return;
      out.kind = EventKind::MouseWheel;
      out.wheel_delta = notches * 120;
      // The cursor is read from SDL's current mouse state, in window coordinates like the button
      // events.
      SDL_GetMouseState(&out.x, &out.y);
      break;
    }
    default:
      // SDL_QUIT is not the programs' quit: it follows the window's close, which arrives as
      // Close above, and the programs decide themselves whether closing ends them.
      return;
  }
  Pending().push_back(out);
}

}  // namespace

SDL_Window* SdlWindowOf(Window* window) { return window ? window->sdl : nullptr; }

Window* CreateWindow(const WindowDesc& desc) {
  // SDL's video subsystem must already be initialised; otherwise no window is made and the caller
  // gets null.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (desc.borderless) flags |= SDL_WINDOW_BORDERLESS;
  if (desc.opengl) {
    flags |= SDL_WINDOW_OPENGL;
    // SDL reads the GL attributes when the window is created, so they must be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  }
  SDL_Window* sdl = SDL_CreateWindow(desc.title.c_str(), desc.x, desc.y, desc.width, desc.height, flags);
  if (!sdl) return nullptr;
  if (desc.icon.pixels && desc.icon.width > 0 && desc.icon.height > 0) {
    // The surface wraps the caller's pixels without copying them; each row is width * 4 bytes,
    // e.g. 128 for a 32-pixel icon. A failed surface just leaves the window without an icon.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(desc.icon.pixels), desc.icon.width, desc.icon.height, 32,
        desc.icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon) {
      SDL_SetWindowIcon(sdl, icon);
      SDL_FreeSurface(icon);
    }
  }
  auto* window = new Window{sdl};
  Event shown;
  shown.kind = EventKind::Activate;
  shown.active = true;
  // Queued ahead of anything SDL delivers later, so the first PeekEvent after creation returns
  // this Activate.
  Pending().push_back(shown);
  return window;
}

void DestroyWindow(Window* window) {
  if (!window) return;
  SDL_DestroyWindow(window->sdl);
  delete window;
}

bool PeekEvent(Event& event) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Translate(e);
  if (Pending().empty()) return false;
  event = Pending().front();
  Pending().pop_front();
  return true;
}


void PostQuit() {
  Event quit;
  quit.kind = EventKind::Quit;
  // The Quit goes behind the events already queued, so they are all returned before it.
  Pending().push_back(quit);
}

// SDL gives the position relative to the window that has the mouse focus.
void GetCursorPos(int& x, int& y) { SDL_GetMouseState(&x, &y); }

void SetCursorPos(Window* window, int x, int y) {
  if (window) SDL_WarpMouseInWindow(window->sdl, x, y);
}

void ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

namespace {
// Empty until SetForegroundSource gives it a function; while empty, IsForeground asks SDL.
std::function<bool(const Window*)> g_foreground_source;
}  // namespace

void SetForegroundSource(std::function<bool(const Window*)> source) { g_foreground_source = std::move(source); }

bool IsForeground(const Window* window) {
  // A set source answers for every window, null included.
  if (g_foreground_source) return g_foreground_source(window);
  return window && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void MinimizeWindow(Window* window) {
  if (window) SDL_MinimizeWindow(window->sdl);
}

void PlaceTopmost(Window* window, int x, int y, int width, int height) {
  if (!window) return;
  int cx = 0, cy = 0, cw = 0, ch = 0;
  SDL_GetWindowPosition(window->sdl, &cx, &cy);
  SDL_GetWindowSize(window->sdl, &cw, &ch);
  // Position and size are set only where they differ, so a repeated call raises no new size event;
  // a width or height of 0 or less leaves the size as it is.
  if (cx != x || cy != y) SDL_SetWindowPosition(window->sdl, x, y);
  if ((cw != width || ch != height) && width > 0 && height > 0) SDL_SetWindowSize(window->sdl, width, height);
  // Always-on-top is applied again on every call, whether or not anything moved.
  SDL_SetWindowAlwaysOnTop(window->sdl, SDL_TRUE);
}

}  // namespace platform
