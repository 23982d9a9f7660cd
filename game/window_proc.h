// window_proc.h: what the game does with each event of its window.
#pragma once

#include <string>

namespace platform {
struct Event;
struct GameSettings;
}

// Finds where this game's files are (a portable game folder, or the installed data with the
// user's own folder) and, on a first run, makes the user's folder with a default settings file.
// Call once before the window opens; false with a sentence in `error` when there is nowhere to
// keep the settings.
bool PrepareGameFiles(std::string& error);

namespace replay {
class MatchRecorder;
}

// What keeps the player's matches in this run (none in a replay): a network game records its
// matches as the menu's do.
replay::MatchRecorder* GameRecorder();

// The folder of the game's data (base/) that PrepareGameFiles found.
std::string GameContentFolder();

// The player's settings as the settings file holds them (found by PrepareGameFiles).
platform::GameSettings ReadPlayerSettings();

// Makes this run a replay's: the world is built from `settings` instead of the settings file,
// nothing is written back on leaving and no match is recorded. Call before the window opens.
void PlayWithoutSettingsFile(const platform::GameSettings& settings);

// Handles one event: the first activation builds the world and sets the display mode, size events
// keep the view at the display mode's size, a click acts on the menu item under the cursor, the
// mouse buttons and wheel feed the mouse-as-joystick during play, Close ends the game (writing
// the menu's settings back) only when the menu's exit item asked for it, and Pause toggles a
// running match.
void WindowProc(const platform::Event& event);
