// window.h: the game window, its events, the cursor and the foreground, over SDL.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

struct Window;

// A picture for the window's icon: rows top to bottom, pixels 0xAARRGGBB.
struct IconImage {
  int width = 0;
  int height = 0;
  const uint32_t* pixels = nullptr;
};

struct WindowDesc {
  std::string title;
  int x = 0;
  int y = 0;
  int width = 800;
  int height = 600;
  bool borderless = true;
  // An OpenGL-capable window gets the programs' one pixel format: 8-bit red, green and blue, a
  // 16-bit depth buffer, double buffering, no alpha, stencil or accumulation bits.
  bool opengl = true;
  IconImage icon;
};

// Creates and shows the window. Returns null on failure. Showing the window activates it, so an
// Activate event is waiting afterwards, as it would be when a window is first shown on a desktop.
Window* CreateWindow(const WindowDesc& desc);
void DestroyWindow(Window* window);

// The events the programs handle, in place of the window messages they stood for.
enum class EventKind {
  Activate,        // active: gained (true) or lost (false) the foreground
  Size,            // width, height: the window's new client size
  Close,           // the window's close box or the system's close request
  KeyUp,           // virtual_key: Windows virtual-key code of the released key
  KeyDown,         // virtual_key, alt: a key pressed (not its repeats), and whether Alt was held
  LeftButtonDown,  // x, y: cursor in window coordinates
  LeftButtonUp,
  MouseWheel,      // wheel_delta: 120 per notch, positive away from the user
  SideButtonDown,  // side_button: 1 for the first extra button, 2 for the second
  SideButtonUp,
  Quit,            // posted by PostQuit; ends the message loop
};

struct Event {
  EventKind kind = EventKind::Quit;
  bool active = false;
  int width = 0;
  int height = 0;
  uint8_t virtual_key = 0;
  bool alt = false;
  int x = 0;
  int y = 0;
  int wheel_delta = 0;
  int side_button = 0;
};

// Takes one waiting event, oldest first, and returns false when none waits. Every call first
// collects whatever the system has delivered, so the keyboard snapshot is current afterwards.
bool PeekEvent(Event& event);
void PostQuit();

// The cursor, in the coordinates of the window (the game window sits at the screen's origin).
void GetCursorPos(int& x, int& y);
void SetCursorPos(Window* window, int x, int y);
void ShowCursor(bool show);

// True when the window has the keyboard focus, which is what "in the foreground" means here.
bool IsForeground(const Window* window);
// Windows of headless tests never get the focus: a test that plays a match says which window is
// in front instead. An empty function restores the real answer.
void SetForegroundSource(std::function<bool(const Window*)> source);
void MinimizeWindow(Window* window);
// Moves and sizes the window and keeps it above the others. Does nothing that the window already
// is, so a size event caused by it is not followed by another.
void PlaceTopmost(Window* window, int x, int y, int width, int height);

}  // namespace platform
