// window_proc.cpp: the game window's event handling: first activation, sizing, closing, pause.
#include "game/window_proc.h"

#include <cstdlib>

#include "assets/unit3ds.h"
#include "game/globals.h"
#include "game/world.h"
#include "gl/opengl_ext.h"
#include "platform/display.h"
#include "platform/message_box.h"
#include "platform/settings_table.h"
#include "platform/system.h"
#include "platform/text_codec.h"
#include "platform/window.h"

namespace {

constexpr uint8_t kVirtualKeyPause = 0x13;

void ResizeToDisplayMode() {
  // Whatever size the event reports, the view and the window follow the display mode; placing the
  // window only when it differs keeps its own size event from starting this again without end.
  ResizeView(World->Width, World->Height);
  platform::PlaceTopmost(MainWindow, 0, 0, World->Width, World->Height);
}

[[noreturn]] void FailDisplayMode() {
  const std::string text = platform::Utf8ToCp1251(
      "Невозможно переключиться в полноэкранный режим! Выберите меньшее разрешение\r\n"
      "или частоту развертки экрана");
  platform::ShowMessageBox({"Display error", text, platform::MessageIcon::None}, MainWindow);
  platform::Shutdown();
  std::exit(1);
}

void FirstActivation() {
  World = new TWorld(0, 0);
  platform::ParseResolution(World->Resolution, World->Width, World->Height);
  platform::PlaceTopmost(MainWindow, 0, 0, World->Width, World->Height);
  ResizeToDisplayMode();
  if (!EnterFullscreenMode(World->Width, World->Height, World->Refresh)) FailDisplayMode();
  const platform::DisplayMode screen = platform::CurrentDisplayMode();
  World->DesktopWidth = screen.width;
  World->DesktopHeight = screen.height;
  RocketModel = std::make_unique<T3DModel>();
  RocketModel->LoadFromFile("base/mesh/rocket.3ds");
  World->LoadTextures();
}

void CloseWorld() {
  // The menu's exit item, which sets QuitChosen, also has the settings it changed written here;
  // both arrive with the menu.
  RestoreDisplayMode();
  ReleaseRenderContext();
  platform::PostQuit();
}

}  // namespace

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
    case platform::EventKind::KeyUp:
      if (World && event.virtual_key == kVirtualKeyPause && !World->ShowPlaces && World->Mode == 1) {
        World->MatchStopped = World->MatchStopped ? 0 : 1;
      }
      break;
    default:
      break;
  }
}
