// window_proc.h: what the game does with each event of its window.
#pragma once

namespace platform {
struct Event;
}

// Handles one event: the first activation builds the world and sets the display mode, size events
// keep the view at the display mode's size, a click acts on the menu item under the cursor, the
// mouse buttons and wheel feed the mouse-as-joystick during play, Close ends the game (writing
// the menu's settings back) only when the menu's exit item asked for it, and Pause toggles a
// running match.
void WindowProc(const platform::Event& event);
