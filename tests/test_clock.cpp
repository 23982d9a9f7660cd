// test_clock.cpp: the substitutable clock and the periodic timer's own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/system.h"

namespace {

TEST(Clock, ASubstitutedClockIsReadUntilTheRealOneIsRestored) {
  // The fake clock starts 6 ms before the 32-bit wrap. Adding 10 gives 4294967300 − 4294967296 =
  // 4, which shows the substituted value is returned unchanged across the wrap.
  uint32_t fake = 4294967290u;  // near the wrap, as the real clock gets after 49 days
  platform::SetClockSource([&] { return fake; });
  EXPECT_EQ(platform::TimeGetTime(), 4294967290u);
  fake += 10;
  EXPECT_EQ(platform::TimeGetTime(), 4u);
  // An empty source restores the real clock. The 15 ms bound on a 20 ms sleep allows for coarse
  // timer granularity.
  platform::SetClockSource({});
  const uint32_t a = platform::TimeGetTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(platform::TimeGetTime() - a, 15u);
}

// The timer callback and the test thread share this struct, hence the atomics. main_thread is
// captured when the struct is built on the test thread.
struct Ticks {
  std::atomic<int> count{0};
  std::atomic<bool> on_other_thread{true};
  std::thread::id main_thread = std::this_thread::get_id();
};

TEST(PeriodicTimer, TicksOnItsOwnThreadUntilStopped) {
  ASSERT_TRUE(platform::Init());
  Ticks ticks;
  const platform::TimerId id = platform::StartPeriodicTimer(
      10,
      [](void* user) {
        auto* t = static_cast<Ticks*>(user);
        if (std::this_thread::get_id() == t->main_thread) t->on_other_thread = false;
        ++t->count;
      },
      &ticks);
  ASSERT_NE(id, 0);
  // Generous limits: this checks that ticks come, not how punctually.
  for (int i = 0; i < 500 && ticks.count < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(ticks.count, 3);
  EXPECT_TRUE(ticks.on_other_thread);
  platform::StopPeriodicTimer(id);
  // The 50 ms pause lets a tick already under way finish before the count is read. The following
  // 100 ms, ten periods, must then add no tick.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const int after_stop = ticks.count;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ticks.count, after_stop);
  platform::Shutdown();
}

}  // namespace
