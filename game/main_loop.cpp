// main_loop.cpp: the message loop and the resumption of a suspended world.
#include "game/main_loop.h"

#include "platform/window.h"

bool RunLoopPass(LoopHost& host) {
  platform::Event event;
  if (host.PeekEvent(event)) {
    if (event.kind == platform::EventKind::Quit) return false;
    host.Dispatch(event);
    return true;
  }
  if (host.WorldExists() && !host.WorldSuspended()) host.RunFrame();
  // Suspension is decided inside the frame, when the game has lost the foreground; coming back is
  // decided here, once the game window has the foreground again.
  if (host.WorldExists() && host.WorldSuspended() && host.GameInForeground()) host.ResumeWorld();
  return true;
}

void RunMessageLoop(LoopHost& host) {
  while (RunLoopPass(host)) {
  }
}
