// test_main_loop.cpp: the message loop's order of events and frames, and suspension.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "game/main_loop.h"
#include "platform/window.h"

namespace {

// Records what the loop does, in order: "e" for a dispatched event, "F" for a frame, "R" for a
// resumption. Frames may suspend the world, as the real frame does when the game is not in front.
class ScriptedHost final : public LoopHost {
 public:
  std::deque<platform::Event> queue;
  std::string trace;
  bool world = true;
  bool suspended = false;
  bool foreground = true;
  int frames_until_suspend = -1;  // the frame that finds the game in the background
  int frame_limit = 1000;         // ends the run with a quit event after this many frames

  bool PeekEvent(platform::Event& event) override {
    if (queue.empty()) return false;
    event = queue.front();
    queue.pop_front();
    return true;
  }
  void Dispatch(const platform::Event&) override { trace += 'e'; }
  bool WorldExists() const override { return world; }
  bool WorldSuspended() const override { return suspended; }
  void RunFrame() override {
    trace += 'F';
    if (frames_until_suspend > 0 && --frames_until_suspend == 0) suspended = true;
    if (--frame_limit == 0) Post(platform::EventKind::Quit);
  }
  bool GameInForeground() const override { return foreground; }
  void ResumeWorld() override {
    trace += 'R';
    suspended = false;
  }
  void Post(platform::EventKind kind) {
    platform::Event event;
    event.kind = kind;
    queue.push_back(event);
  }
};

TEST(MainLoop, EveryWaitingEventIsHandledBeforeTheNextFrame) {
  ScriptedHost host;
  for (int i = 0; i < 5; ++i) host.Post(platform::EventKind::KeyUp);
  host.frame_limit = 2;
  RunMessageLoop(host);
  EXPECT_EQ(host.trace, "eeeeeFF");
}

TEST(MainLoop, QuitEndsTheLoopWithoutDispatchingWhatFollows) {
  ScriptedHost host;
  host.Post(platform::EventKind::LeftButtonUp);
  host.Post(platform::EventKind::Quit);
  host.Post(platform::EventKind::LeftButtonUp);
  RunMessageLoop(host);
  EXPECT_EQ(host.trace, "e");
  EXPECT_EQ(host.queue.size(), 1u);
}

TEST(MainLoop, NoFramesBeforeTheWorldExists) {
  ScriptedHost host;
  host.world = false;
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(RunLoopPass(host));
  EXPECT_EQ(host.trace, "");
}

TEST(MainLoop, NoFramesWhileSuspendedAndResumedOnceInFront) {
  ScriptedHost host;
  host.frames_until_suspend = 3;
  host.foreground = false;
  for (int i = 0; i < 10; ++i) RunLoopPass(host);
  // The third frame suspended the world; while the game is in the background nothing runs.
  EXPECT_EQ(host.trace, "FFF");
  host.foreground = true;
  RunLoopPass(host);
  EXPECT_EQ(host.trace, "FFFR");
  RunLoopPass(host);
  EXPECT_EQ(host.trace, "FFFRF");
}

TEST(MainLoop, AFrameThatSuspendsWhileTheGameIsInFrontIsResumedInTheSamePass) {
  ScriptedHost host;
  host.frames_until_suspend = 1;
  RunLoopPass(host);
  EXPECT_EQ(host.trace, "FR");
}

}  // namespace
