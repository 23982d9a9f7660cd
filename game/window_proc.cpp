// window_proc.cpp: the game window's event handling: first activation, sizing, the menu, the
// mouse as a joystick, pause, and the way out.
#include "game/window_proc.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "assets/unit3ds.h"
#include "game/globals.h"
#include "game/replay.h"
#include "game/screens.h"
#include "game/sound.h"
#include "game/world.h"
#include "gl/opengl_ext.h"
#include "platform/display.h"
#include "platform/game_files.h"
#include "platform/ini_file.h"
#include "platform/language.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/settings_table.h"
#include "platform/system.h"
#include "platform/text_codec.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"

namespace {


// The picture, the text and the menu's mouse follow the window's size: a window the player
// resizes, or the whole desktop.
void FollowWindowSize() {
  TWorld& w = *World;
  int width = 0, height = 0;
  platform::WindowSize(MainWindow, width, height);
  if (width > 0 && height > 0) {
    w.Width = width;
    w.Height = height;
  }
  w.DesktopWidth = w.Width;
  w.DesktopHeight = w.Height;
  w.FitTextToScreen();
  ResizeView(w.Width, w.Height, kViewFar);
}

void ResizeToDisplayMode() {
  if (World->ShownAs != platform::DisplayWay::Fullscreen) {
    FollowWindowSize();
    return;
  }
  // Whatever size the event reports, the view and the window follow the display mode; placing the
  // window only when it differs keeps its own size event from starting this again without end.
  ResizeView(World->Width, World->Height, kViewFar);
  platform::PlaceTopmost(MainWindow, 0, 0, World->Width, World->Height);
}

[[noreturn]] void FailDisplayMode() {
  // Catalogs break lines with \n alone; the box's text has always broken them with \r\n.
  const std::string text = screens::Fill(screens::Tr("Cannot switch to full screen! Choose a lower resolution\n"
                                                     "or refresh rate of the screen"),
                                         {{"\n", "\r\n"}});
  platform::ShowMessageBox({"Display error", text, platform::MessageIcon::Error}, MainWindow);
  platform::Shutdown();
  std::exit(1);
}

// Where the settings, the data and the bot plug-ins are (see PrepareGameFiles).
// Until then, the game folder it was started in, as it always was.
platform::GameFiles g_files{true, "kestrix.ini", "base", {"."}, "", "locale"};

std::string SettingsPath() { return platform::ResolvePath(g_files.settings); }

// A replay's settings, in place of the file's; none in a run of the game itself.
std::optional<platform::GameSettings> g_replay_settings;

// How many of the player's last matches are kept.
constexpr size_t kKeptMatches = 20;
// Keeps the matches the player plays; made with the game's files, none in a replay.
std::unique_ptr<replay::MatchRecorder> g_recorder;

// Beside the settings in a game folder, in the user's own folder when installed.
std::string RecordingsFolder() {
  return (std::filesystem::path(g_files.settings).parent_path() / "recordings").string();
}

// Shows the game the way `way` says: full screen in the settings' mode, full screen at the
// desktop's, or in a window of the settings' size.
void ShowAs(platform::DisplayWay way) {
  TWorld& w = *World;
  w.ShownAs = way;
  platform::ParseResolution(w.Resolution, w.Width, w.Height);
  switch (way) {
    case platform::DisplayWay::Fullscreen: {
      w.FitTextToScreen();
      platform::PlaceTopmost(MainWindow, 0, 0, w.Width, w.Height);
      ResizeToDisplayMode();
      if (!EnterFullscreenMode(w.Width, w.Height, w.Refresh)) FailDisplayMode();
      const platform::DisplayMode screen = platform::CurrentDisplayMode();
      w.DesktopWidth = screen.width;
      w.DesktopHeight = screen.height;
      break;
    }
    case platform::DisplayWay::Desktop:
      RestoreDisplayMode();
      if (!platform::SetDesktopFullscreen(MainWindow)) FailDisplayMode();
      FollowWindowSize();
      break;
    case platform::DisplayWay::Window:
      RestoreDisplayMode();
      platform::SetWindowed(MainWindow, w.Width, w.Height);
      FollowWindowSize();
      break;
  }
}

void FirstActivation() {
  const platform::GameSettings settings = g_replay_settings ? *g_replay_settings : ReadPlayerSettings();
  World = new TWorld(settings, WorldFolders{g_files.content, g_files.plugins});
  ShowAs(World->Display);
  World->LoadRocket();
  World->LoadTextures();
}

void CloseWorld() {
  // A match left unfinished is kept as far as it went.
  if (g_recorder) g_recorder->Finish(*World);
  // What the menu changed goes back into the settings file for the next run; a replay's settings
  // were the recording's, not the player's.
  if (!g_replay_settings) {
    platform::WriteExitSettings(SettingsPath(), World->Match.Collisions != 0, HumanCount, BotCount,
                                Sound ? Sound->Volume : 0.0, World->Match.Graphics, World->ShownAs);
  }
  RestoreDisplayMode();
  ReleaseRenderContext();
  platform::PostQuit();
}

void CentreCursor() { platform::SetCursorPos(MainWindow, World->Width / 2, World->Height / 2); }

void MenuClick() {
  TWorld& w = *World;
  if (w.Mode == kModeAbout) {
    w.Mode = kModeMenu;
    return;
  }
  if (w.Mode != kModeMenu) return;
  switch (w.HotItem) {
    case screens::kMenuNewGame:
      if (w.OnNewGame) {
        w.OnNewGame();
        break;
      }
      // The match being left is kept before the new one replaces it.
      if (g_recorder) g_recorder->Finish(w);
      w.NewMatch();
      if (g_recorder) g_recorder->Begin(w);
      break;
    case screens::kMenuPlayers:
      HumanCount = HumanCount + 1 > 4 ? 1 : HumanCount + 1;
      if (HumanCount + BotCount > 4) BotCount = 4 - HumanCount;
      break;
    case screens::kMenuAbout:
      w.Mode = kModeAbout;
      break;
    case screens::kMenuExit: {
      w.QuitChosen = 1;
      platform::Event close;
      close.kind = platform::EventKind::Close;
      WindowProc(close);
      break;
    }
    case screens::kMenuContinue:
      w.Mode = kModeGame;
      CentreCursor();
      w.Match.MatchStopped = 0;
      platform::ShowCursor(false);
      Sound->Resume();
      break;
    case screens::kMenuCollisions:
      w.Match.Collisions = w.Match.Collisions ? 0 : 1;
      break;
    case screens::kMenuGraphics:
      w.Match.Graphics = w.Match.Graphics + 1 > 2 ? 0 : w.Match.Graphics + 1;
      break;
    case screens::kMenuBots:
      BotCount = BotCount + 1;
      if (HumanCount + BotCount > 4) BotCount = 0;
      break;
    default:
      break;
  }
}

// The mouse flies the last human seat during play when the settings ask for it.
bool MouseFlies() { return World && World->Mode == kModeGame && UseMouse; }

}  // namespace

bool PrepareGameFiles(std::string& error) {
  g_files = platform::LocateGameFiles();
  if (!platform::PrepareUserFolder(g_files, error)) return false;
  if (!g_replay_settings) g_recorder = std::make_unique<replay::MatchRecorder>(RecordingsFolder(), kKeptMatches, KX_VERSION);
  return true;
}

replay::MatchRecorder* GameRecorder() { return g_recorder.get(); }

std::string GameContentFolder() { return g_files.content; }

platform::GameSettings ReadPlayerSettings() {
  platform::GameSettings settings = platform::ReadGameSettings(platform::IniFile::Load(SettingsPath()));
  // Every text the game shows from here on is in the player's language.
  platform::UseLanguage(platform::ChooseLanguage(settings.language), g_files.locale);
  return settings;
}

void PlayWithoutSettingsFile(const platform::GameSettings& settings) {
  g_replay_settings = settings;
  g_recorder.reset();
}

void WindowProc(const platform::Event& event) {
  switch (event.kind) {
    case platform::EventKind::Activate:
      if (!CreatingWorld && !World) FirstActivation();
      break;
    case platform::EventKind::Size:
      if (World && !CreatingWorld) ResizeToDisplayMode();
      break;
    case platform::EventKind::Close:
      // Closing the window by any other means than the menu's exit item does not end the game.
      if (World && World->QuitChosen) CloseWorld();
      break;
    case platform::EventKind::LeftButtonDown:
      if (MouseFlies()) World->Joy.buttons = 1;
      break;
    case platform::EventKind::LeftButtonUp:
      if (MouseFlies()) World->Joy.buttons = 0;
      if (World && !CreatingWorld) MenuClick();
      break;
    case platform::EventKind::MouseWheel:
      // One notch toward the user asks for the next weapon once.
      if (MouseFlies() && event.wheel_delta == -120) World->Joy.buttons = 2;
      break;
    case platform::EventKind::SideButtonDown:
      if (MouseFlies() && (event.side_button == 1 || event.side_button == 2)) {
        World->Joy.y = event.side_button == 1 ? 65535 : 0;
        World->XButtonHeld = 1;
      }
      break;
    case platform::EventKind::SideButtonUp:
      if (MouseFlies()) World->XButtonHeld = 0;
      break;
    case platform::EventKind::KeyDown:
      // Alt+Enter: between the window and full screen (the settings' kind of it, or the
      // desktop's when they ask for a window).
      if (World && !CreatingWorld && World->Mode != kModeLoading && event.alt && event.virtual_key == vk::kEnter) {
        const platform::DisplayWay full =
            World->Display == platform::DisplayWay::Window ? platform::DisplayWay::Desktop : World->Display;
        ShowAs(World->ShownAs == platform::DisplayWay::Window ? full : platform::DisplayWay::Window);
      }
      break;
    case platform::EventKind::KeyUp:
      if (World && event.virtual_key == vk::kPause && !World->Match.ShowPlaces && World->Mode == kModeGame &&
          !World->NetworkMatch) {
        World->Match.MatchStopped = World->Match.MatchStopped ? 0 : 1;
      }
      break;
    default:
      break;
  }
}
