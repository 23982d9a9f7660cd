// display.h: the display's modes, and switching a window into a full-screen mode and back.
#pragma once

#include <vector>

namespace platform {

struct Window;

struct DisplayMode {
  int width = 0;
  int height = 0;
  int refresh = 0;  // hertz; 0 when the driver does not say
};

// The modes of the window's display (the first display when there is no window), as SDL lists
// them: the desktop's own mode first when it is in the list. Duplicates that differ only in pixel
// format are listed once.
std::vector<DisplayMode> ListDisplayModes();
DisplayMode CurrentDisplayMode();
DisplayMode DesktopDisplayMode();

// Switches the display to width x height (at refresh hertz when refresh > 0) with the window
// full screen on it. SDL, asked for a mode it does not list, quietly picks another; so the mode
// must be in the list, and the display must report it afterwards, for this to return true.
bool SetFullscreenMode(Window* window, int width, int height, int refresh);
// Leaves full screen; the display returns to the desktop's mode.
void LeaveFullscreen(Window* window);
// Full screen at the desktop's own mode: no mode switch; the window takes the whole display.
bool SetDesktopFullscreen(Window* window);
// An ordinary window of width x height (no larger than the desktop) with a frame the player may
// resize, centred on its display and not kept above other windows.
void SetWindowed(Window* window, int width, int height);
// The size of the window's drawing area, in pixels.
void WindowSize(const Window* window, int& width, int& height);

}  // namespace platform
