// game_main.cpp: see game_main.h.
#include "game/game_main.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/globals.h"
#include "assets/icon.h"
#include "game/main_loop.h"
#include "game/sound.h"
#include "game/window_proc.h"
#include "game/world.h"
#include "gl/opengl_ext.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

// A plug-in that crashed or hung was cut off in the middle of its own code, which may have left
// anything in any state: the game says which plug-in and call, gives the display back and ends.
[[noreturn]] void EndForBotFailure() {
  RestoreDisplayMode();
  platform::ShowMessageBox({"Bot error", World->Bots.Failure + ". The game ends.", platform::MessageIcon::Error},
                           MainWindow);
  platform::Shutdown();
  std::_Exit(1);
}

class GameLoopHost final : public LoopHost {
 public:
  bool PeekEvent(platform::Event& event) override { return platform::PeekEvent(event); }
  void Dispatch(const platform::Event& event) override { WindowProc(event); }
  bool WorldExists() const override { return World != nullptr; }
  bool WorldSuspended() const override { return World->Suspended != 0; }
  void RunFrame() override {
    World->Frame();
    if (World->Bots.FailureFatal) EndForBotFailure();
  }
  bool GameInForeground() const override { return platform::IsForeground(MainWindow); }
  void ResumeWorld() override { ::ResumeWorld(*World); }
};

void Fail(const char* text) {
  platform::ShowMessageBox({"Error", text, platform::MessageIcon::Error});
}

const char kUsage[] =
    "usage: kestrix [--help | --version]\n"
    "Starts the game full screen, as its settings say. It reads kestrix.ini, base/ and bot plug-ins\n"
    "from the folder it is started in when that folder holds base/; otherwise the installed data,\n"
    "with the settings and your own plug-ins in $XDG_DATA_HOME/kestrix (~/.local/share/kestrix).\n"
    "kestrix_setup edits the settings; see kestrix(6).\n";

}  // namespace

int RunGame(int argc, char** argv) {
  if (argc > 1) {
    const std::string arg = argv[1];
    if (argc == 2 && (arg == "--help" || arg == "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argc == 2 && arg == "--version") {
      std::printf("kestrix %s\n", KX_VERSION);
      return 0;
    }
    std::fprintf(stderr, "kestrix: unknown argument %s\n%s", arg.c_str(), kUsage);
    return 2;
  }
  // The window class of the original desktop program has no counterpart here; starting the video
  // system is what can fail in its place.
  if (!platform::Init()) {
    Fail("Failed to register the window class!");
    return 1;
  }
  std::string files_error;
  if (!PrepareGameFiles(files_error)) {
    std::fprintf(stderr, "kestrix: %s.\n", files_error.c_str());
    Fail((files_error + ".").c_str());
    platform::Shutdown();
    return 1;
  }
  platform::WindowDesc desc;
  desc.title = "KestrixGame";
  desc.x = 0;
  desc.y = 0;
  desc.width = 800;
  desc.height = 600;
  desc.borderless = true;
  desc.opengl = true;
  desc.icon = MainIcon();
  MainWindow = platform::CreateWindow(desc);
  if (!MainWindow) {
    Fail("Unable to create window!");
    return 1;
  }
  // Showing the window activated it; that first activation builds the world before the loop runs.
  platform::Event event;
  while (!World && platform::PeekEvent(event)) WindowProc(event);

  GameLoopHost host;
  RunMessageLoop(host);
  // The sound output and its samples go before the platform does.
  delete Sound;
  Sound = nullptr;
  platform::Shutdown();
  return 0;
}
