// game_main.h: the whole game program, from its arguments to its exit code: the window, then the
// loop until the quit event. The game's main() is only this; a test harness may set things up
// around it (virtual controllers, for one) and run the real program in its own process.
#pragma once

#include <string>

#include "game/main_loop.h"

int RunGame(int argc, char** argv);

// The pieces a way of playing above the game (a network game) runs the program with.
//
// Starts the video system and finds the game's files; false when either fails, which it has shown.
bool StartGameProgram();
// Opens the game's window; its first activation builds the world from the player's settings.
// False when it cannot, which it has shown.
bool OpenGameWindow();
// A failure as the game shows one: a line on standard error and a message box.
void ShowFailure(const std::string& line);
// The sound output and the platform go, at the end of the run.
void EndRun();

// The loop of the game at one keyboard: the window's events, then the world's frames.
class GameLoopHost : public LoopHost {
 public:
  bool PeekEvent(platform::Event& event) override;
  void Dispatch(const platform::Event& event) override;
  bool WorldExists() const override;
  bool WorldSuspended() const override;
  void RunFrame() override;
  bool GameInForeground() const override;
  void ResumeWorld() override;
};
