// main_loop.h: the game's message loop: every waiting event first, then one frame.
#pragma once

namespace platform {
struct Event;
}

// What the loop needs from the rest of the game. The real host (main.cpp) wires it to the window,
// the window procedure and the world; tests give their own.
class LoopHost {
 public:
  virtual ~LoopHost() = default;
  // Takes one waiting event; false when none waits.
  virtual bool PeekEvent(platform::Event& event) = 0;
  virtual void Dispatch(const platform::Event& event) = 0;
  virtual bool WorldExists() const = 0;
  virtual bool WorldSuspended() const = 0;
  virtual void RunFrame() = 0;
  virtual bool GameInForeground() const = 0;
  // Brings a suspended world back: display mode, sound, and a frame clock that skips the time
  // spent in the background.
  virtual void ResumeWorld() = 0;
};

// One pass of the loop. Returns false when the quit event was taken.
//
// A pass handles at most one event; frames run only when none waits, so a stream of events
// (mouse movement, key repeat) delays frames until it has been drained. The loop never sleeps:
// with an empty queue, frames run back to back.
bool RunLoopPass(LoopHost& host);

// Runs passes until the quit event.
void RunMessageLoop(LoopHost& host);
