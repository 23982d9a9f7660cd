// clock.h: the millisecond clock and the periodic timer that runs on its own thread.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Milliseconds since an arbitrary start, wrapping at 2^32 like the multimedia clock it replaces.
uint32_t TimeGetTime();

// Tests substitute the clock so a match can be stepped frame by frame; an empty function restores
// the real one.
void SetClockSource(std::function<uint32_t()> source);

// A periodic callback on a timer thread (not the main thread): whatever it touches must be atomic.
using TimerCallback = void (*)(void* user);
using TimerId = int;
// Returns 0 when the timer cannot be started.
TimerId StartPeriodicTimer(uint32_t interval_ms, TimerCallback callback, void* user);
void StopPeriodicTimer(TimerId id);

}  // namespace platform
