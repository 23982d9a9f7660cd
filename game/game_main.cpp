// game_main.cpp: see game_main.h.
#include "game/game_main.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/globals.h"
#include "assets/icon.h"
#include "game/main_loop.h"
#include "game/recording.h"
#include "game/replay.h"
#include "game/sound.h"
#include "game/window_proc.h"
#include "game/world.h"
#include "gl/opengl_ext.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/settings_table.h"
#include "platform/system.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"

namespace {

// A plug-in that crashed or hung was cut off in the middle of its own code, which may have left
// anything in any state: the game says which plug-in and call, gives the display back and ends.
[[noreturn]] void EndForBotFailure() {
  // The display mode is put back before the box so the message shows on the desktop, and the box
  // is given MainWindow as its owner.
  RestoreDisplayMode();
  platform::ShowMessageBox({"Bot error", World->Bots.Failure + ". The game ends.", platform::MessageIcon::Error},
                           MainWindow);
  platform::Shutdown();
  // std::_Exit ends the process at once, without destructors or atexit handlers, so no game code
  // runs over whatever the cut-off plug-in may have left behind.
  std::_Exit(1);
}

// A replay: the match plays from its recording; the keys pause it, change its speed or leave.
class ReplayLoopHost final : public LoopHost {
 public:
  // Only a reference is kept: the recording must outlive the host, as RunReplay's local one does.
  explicit ReplayLoopHost(const recording::Recording& rec) : rec_(rec) {}
  bool PeekEvent(platform::Event& event) override { return platform::PeekEvent(event); }
  // Close leaves and every other non-key-up event goes to the usual window procedure; key-ups act
  // only once Start has made the player and are dropped before that.
  void Dispatch(const platform::Event& event) override {
    if (event.kind == platform::EventKind::Close) {
      Leave();
      return;
    }
    if (event.kind != platform::EventKind::KeyUp) {
      WindowProc(event);
      return;
    }
    if (!player_) return;
    switch (event.virtual_key) {
      case vk::kEscape:
        Leave();
        break;
      case vk::kPause:
      case vk::kSpace:
        player_->TogglePause();
        break;
      case vk::kEquals:
      case vk::kNumpadAdd:
      case vk::kRight:
        player_->Faster();
        break;
      case vk::kMinus:
      case vk::kNumpadSubtract:
      case vk::kLeft:
        player_->Slower();
        break;
      default:
        break;
    }
  }
  // Both checks are needed because RunFrame dereferences player_, and WorldSuspended and
  // ResumeWorld dereference World.
  bool WorldExists() const override { return World != nullptr && player_ != nullptr; }
  bool WorldSuspended() const override { return World->Suspended != 0; }
  // Unlike GameLoopHost, this host never calls World->Frame itself; the replay player is handed
  // the clock reading and moves the world.
  void RunFrame() override { player_->Pass(platform::TimeGetTime()); }
  bool GameInForeground() const override { return platform::IsForeground(MainWindow); }
  void ResumeWorld() override { ::ResumeWorld(*World); }

  // Starts the recorded match in the world the first activation built.
  bool Start(std::string& why) {
    // The match is started before the player exists, so a refusal leaves player_ null and
    // WorldExists false, with the reason in `why`.
    if (!replay::StartRecordedMatch(*World, rec_, KX_VERSION, why)) return false;
    player_ = std::make_unique<replay::ReplayPlayer>(*World, rec_, platform::TimeGetTime());
    return true;
  }
  const replay::ReplayPlayer* Player() const { return player_.get(); }

 private:
  // left_ makes a second Escape or a Close after Escape do nothing, so the display is restored and
  // the quit is posted once.
  void Leave() {
    if (left_) return;
    left_ = true;
    RestoreDisplayMode();
    ReleaseRenderContext();
    platform::PostQuit();
  }
  const recording::Recording& rec_;
  std::unique_ptr<replay::ReplayPlayer> player_;
  bool left_ = false;
};

// Unlike EndForBotFailure, the box is shown without an owner window, since it may come before any
// window exists.
void Fail(const char* text) {
  platform::ShowMessageBox({"Error", text, platform::MessageIcon::Error});
}

// Printed to standard output for --help and to standard error after an unknown argument.
const char kUsage[] =
    "usage: kestrix [--help | --version | --replay FILE | --host [--port N] | --join ADDRESS[:PORT]]\n"
    "Starts the game full screen, as its settings say. It reads kestrix.ini, base/ and bot plug-ins\n"
    "from the folder it is started in when that folder holds base/; otherwise the installed data,\n"
    "with the settings and your own plug-ins in $XDG_DATA_HOME/kestrix (~/.local/share/kestrix).\n"
    "Every match is recorded in recordings/ beside the settings (the last 20 are kept).\n"
    "  --replay FILE  plays a recorded match again: Pause or Space pauses, + and - (or the arrow\n"
    "                 keys) change the speed from half to four times, Esc leaves\n"
    "  --host         hosts a network game: the menu names who has joined, and its new game starts\n"
    "                 the match for everyone; --port N listens on N instead of 47219 (UDP)\n"
    "  --join ADDRESS[:PORT]\n"
    "                 joins the network game hosted at ADDRESS and waits for its host to start\n"
    "kestrix_setup edits the settings; see kestrix(6).\n";

}  // namespace

bool GameLoopHost::PeekEvent(platform::Event& event) { return platform::PeekEvent(event); }
void GameLoopHost::Dispatch(const platform::Event& event) { WindowProc(event); }
bool GameLoopHost::WorldExists() const { return World != nullptr; }
bool GameLoopHost::WorldSuspended() const { return World->Suspended != 0; }
void GameLoopHost::RunFrame() {
  World->Frame();
  // Only a crash or hang ends the run; a plug-in dropped for writing outside its key record leaves
  // FailureFatal false and play goes on.
  if (World->Bots.FailureFatal) EndForBotFailure();
}
bool GameLoopHost::GameInForeground() const { return platform::IsForeground(MainWindow); }
void GameLoopHost::ResumeWorld() { ::ResumeWorld(*World); }

// The same line goes to standard error and to a message box.
void ShowFailure(const std::string& line) {
  std::fprintf(stderr, "kestrix: %s\n", line.c_str());
  Fail(line.c_str());
}

// The borderless window the game draws in, sized to the display mode once the world is built.
bool OpenGameWindow() {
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
    return false;
  }
  // Showing the window activated it; that first activation builds the world before the loop runs.
  platform::Event event;
  while (!World && platform::PeekEvent(event)) WindowProc(event);
  return true;
}

void EndRun() {
  // The sound output and its samples go before the platform does.
  delete Sound;
  Sound = nullptr;
  platform::Shutdown();
}

bool StartGameProgram() {
  // Starting the video system is the first thing that can fail; the message is the one players
  // have always been shown for it.
  if (!platform::Init()) {
    Fail("Failed to register the window class!");
    return false;
  }
  std::string files_error;
  // The error comes without a final full stop; one is added for both the terminal and the box.
  if (!PrepareGameFiles(files_error)) {
    std::fprintf(stderr, "kestrix: %s.\n", files_error.c_str());
    Fail((files_error + ".").c_str());
    platform::Shutdown();
    return false;
  }
  return true;
}

namespace {

int RunReplay(const std::string& path) {
  // Each refusal prints the line, shows it, shuts the platform down and makes the exit code 1.
  auto refuse = [](const std::string& line) {
    std::fprintf(stderr, "kestrix: %s\n", line.c_str());
    Fail(line.c_str());
    platform::Shutdown();
    return 1;
  };
  if (!platform::Init()) return refuse("Failed to register the window class!");
  std::string error;
  if (!PrepareGameFiles(error)) return refuse(error + ".");
  const std::optional<recording::Recording> rec = recording::Load(path, error);
  if (!rec) return refuse(error);
  // Refused before the screen changes mode, when the file says enough.
  if (const std::string problem = replay::PlayProblem(*rec, KX_VERSION); !problem.empty()) {
    return refuse(path + ": " + problem);
  }
  // The match settings are built from the recording's header on top of the player's own settings.
  PlayWithoutSettingsFile(replay::SettingsForReplay(rec->header, ReadPlayerSettings()));
  if (!OpenGameWindow()) return 1;
  ReplayLoopHost host(*rec);
  std::string why;
  // A null World means the window's first activation did not build one.
  if (!World || !host.Start(why)) {
    RestoreDisplayMode();
    return refuse(path + ": " + (why.empty() ? std::string("the game could not start") : why));
  }
  RunMessageLoop(host);
  int code = 0;
  // The exit code is 1 only for a replay that ended differently from the recording; leaving early
  // still gives 0.
  if (const replay::ReplayPlayer* player = host.Player(); player && player->Ended()) {
    std::string places;
    // Seats are shown counted from 1: final places {2, 0, 1} print " 3 1 2".
    for (int32_t seat : rec->final_places) places += " " + std::to_string(seat + 1);
    if (player->EndedAsRecorded()) {
      std::printf("kestrix: %s: the replay ended as recorded; seats by place:%s\n", path.c_str(), places.c_str());
    } else {
      std::fprintf(stderr, "kestrix: %s: %s\n", path.c_str(), player->Mismatch().c_str());
      code = 1;
    }
  } else {
    // With no player (it never started) the count of frames played is shown as 0.
    std::printf("kestrix: %s: left after %zu of %zu frames\n", path.c_str(), player ? player->FramesPlayed() : 0,
                rec->frames.size());
  }
  EndRun();
  return code;
}

}  // namespace

int RunGame(int argc, char** argv) {
  if (argc > 1) {
    const std::string arg = argv[1];
    // Each option is accepted only in its exact form: "--help x" or a bare "--replay" falls
    // through to the unknown-argument message and exit code 2.
    if (argc == 2 && (arg == "--help" || arg == "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argc == 2 && arg == "--version") {
      std::printf("kestrix %s\n", KX_VERSION);
      return 0;
    }
    if (argc == 3 && arg == "--replay") return RunReplay(argv[2]);
    std::fprintf(stderr, "kestrix: unknown argument %s\n%s", arg.c_str(), kUsage);
    return 2;
  }
  // The normal game: files prepared, window opened (which builds the world), then the loop until
  // quit, then teardown.
  if (!StartGameProgram()) return 1;
  if (!OpenGameWindow()) return 1;
  GameLoopHost host;
  RunMessageLoop(host);
  EndRun();
  return 0;
}
