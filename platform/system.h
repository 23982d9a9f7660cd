// system.h: start-up and shut-down of the services the platform layer stands on.
#pragma once

namespace platform {

// What starting the video system does to the screen saver: a game holds it off while it runs; a
// program that only asks the display questions leaves it alone.
enum class ScreenSaver { HoldOff, Leave };

// Starts video, timers and joysticks. Returns false when the video system cannot start; the
// caller reports that as its window failure.
bool Init(ScreenSaver screen_saver = ScreenSaver::HoldOff);
// Whether the screen saver may start (false while a game holds it off).
bool ScreenSaverAllowed();
void Shutdown();

}  // namespace platform
