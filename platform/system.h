// system.h: start-up and shut-down of the services the platform layer stands on.
#pragma once

namespace platform {

// Starts video, timers and joysticks. Returns false when the video system cannot start; the
// caller reports that as its window failure.
bool Init();
void Shutdown();

}  // namespace platform
