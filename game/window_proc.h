// window_proc.h: what the game does with each event of its window.
#pragma once

namespace platform {
struct Event;
}

// Handles one event: the first activation builds the world and sets the display mode, size events
// keep the view at the display mode's size, Close ends the game only when the menu's exit item
// asked for it, and Pause toggles a running match.
void WindowProc(const platform::Event& event);
