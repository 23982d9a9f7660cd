// clock.cpp: the millisecond clock over SDL's tick counter, and SDL timers for periodic work.
#include "platform/clock.h"

#include <SDL.h>

#include <deque>
#include <mutex>
#include <utility>

namespace platform {
namespace {

std::function<uint32_t()>& Source() {
  static std::function<uint32_t()> source;
  return source;
}

struct PeriodicTimer {
  TimerCallback callback;
  void* user;
};

Uint32 OnTimer(Uint32 interval, void* param) {
  const auto* timer = static_cast<const PeriodicTimer*>(param);
  timer->callback(timer->user);
  return interval;  // keep the same period
}

}  // namespace

uint32_t TimeGetTime() {
  if (Source()) return Source()();
  return static_cast<uint32_t>(SDL_GetTicks64());
}

void SetClockSource(std::function<uint32_t()> source) { Source() = std::move(source); }

TimerId StartPeriodicTimer(uint32_t interval_ms, TimerCallback callback, void* user) {
  if (!SDL_WasInit(SDL_INIT_TIMER) && SDL_InitSubSystem(SDL_INIT_TIMER) != 0) return 0;
  // Records are kept until the process ends: a callback may still be running on the timer thread
  // when its timer is removed, so freeing one early could pull it from under that call. Timers
  // are few (the game starts one), so the records cost nothing worth reclaiming.
  static std::mutex records_mutex;
  static std::deque<PeriodicTimer> records;
  PeriodicTimer* timer;
  {
    const std::lock_guard lock(records_mutex);
    timer = &records.emplace_back(PeriodicTimer{callback, user});
  }
  return SDL_AddTimer(interval_ms, OnTimer, timer);
}

void StopPeriodicTimer(TimerId id) {
  if (id != 0) SDL_RemoveTimer(id);
}

}  // namespace platform
