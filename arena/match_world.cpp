// match_world.cpp: see match_world.h.
#include "arena/match_world.h"

#include <cmath>

#include "assets/unit3ds.h"
#include "game/globals.h"
#include "game/random.h"
#include "game/sound.h"
#include "game/world.h"
#include "gl/opengl_ext.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/settings_table.h"
#include "platform/system.h"
#include "platform/window.h"

// Reads the text as an ini file into game settings and hands them to the other overload, so both
// ways in share one setup.
bool MatchWorld::Open(const std::string& settings_text, const std::filesystem::path& base_dir, int w, int h,
                      bool window, const std::filesystem::path& plugin_dir) {
  return Open(platform::ReadGameSettings(platform::IniFile::FromText(settings_text)), base_dir, w, h, window,
              plugin_dir);
}

bool MatchWorld::Open(const platform::GameSettings& settings, const std::filesystem::path& base_dir, int w, int h,
                      bool window, const std::filesystem::path& plugin_dir) {
  width = w;
  height = h;
  // The world's clock, keyboard and foreground come from these hooks, and each captures this
  // object, which is why the destructor clears all three.
  platform::SetClockSource([this] { return now; });
  platform::SetKeyboardSource([this](platform::KeyboardSnapshot& keys) {
    // Only the codes in held_ are marked pressed, and Frame replaces held_ on each call, so a key
    // left out of the next call counts as released.
    for (uint8_t code : held_) keys[code] = platform::kKeyPressed;
  });
  platform::SetForegroundSource([](const platform::Window*) { return true; });
  // This is checked before platform::Init, so this failure leaves opened_ false and the destructor
  // does not shut the platform down.
  if (!std::filesystem::is_directory(base_dir)) {
    error = "no game data at " + base_dir.string();
    return false;
  }
  if (!platform::Init()) {
    error = "SDL cannot start";
    return false;
  }
  // Set before the window is made, so a failed window still gets platform::Shutdown from the
  // destructor.
  opened_ = true;
  if (window) {
    platform::WindowDesc desc;
    desc.title = "KestrixGame";
    desc.width = width;
    desc.height = height;
    MainWindow = platform::CreateWindow(desc);
    if (!MainWindow) {
      error = "no window";
      return false;
    }
  }
  // As in a fresh process: the generator unseeded until the world seeds it, and every sound
  // slot free (slots outlive a world, since the sound player does).
  SetRandomSeed(0);
  if (Sound) {
    for (int slot = 0; slot < TSound::kChannelSlots; ++slot) Sound->StopChannel(slot);
  }
  WorldFolders folders{base_dir.string(), {}};
  if (!plugin_dir.empty()) folders.plugins.push_back(plugin_dir.string());
  World = new TWorld(settings, std::move(folders));
  // The world's size is set before the text and the view are fitted to it.
  World->Width = width;
  World->Height = height;
  World->FitTextToScreen();
  ResizeView(width, height, kViewFar);
  World->Mode = kModeMenu;
  return true;
}

MatchWorld::~MatchWorld() {
  delete World;
  World = nullptr;
  // The window and platform are torn down only when Init succeeded; the hooks are reset in every
  // case.
  if (opened_) {
    if (MainWindow) platform::DestroyWindow(MainWindow);
    MainWindow = nullptr;
    platform::Shutdown();
  }
  platform::SetClockSource({});
  platform::SetKeyboardSource({});
  platform::SetForegroundSource({});
}

void MatchWorld::SettleClock(double milliseconds) {
  // The smoothing halves the distance to the steady step each frame: a hundred frames take it
  // below the last bit of the step's float.
  const int32_t mode = World->Mode;
  // The caller's mode is put back afterwards, and these frames run with no key held.
  World->Mode = kModeMenu;
  for (int frame = 0; frame < 100; ++frame) Frame(milliseconds);
  World->Mode = mode;
}

void MatchWorld::LoadTextures() {
  World->LoadRocket();
  World->LoadTextures();
}

void MatchWorld::StartMatch(int32_t humans, int32_t bots, uint32_t seed) {
  HumanCount = humans;
  BotCount = bots;
  World->NewMatch();
  // Seeded after NewMatch, so the match's frames draw from `seed` whatever NewMatch itself drew.
  SetRandomSeed(seed);
}

void MatchWorld::Frame(double milliseconds, const std::set<uint8_t>& held) {
  held_ = held;
  // Whole milliseconds reach `now` as the floor of the running total moves, so fractions add up
  // without drift: steps of 2.5 ms move it by 2, then 3, then 2, then 3.
  const double before = std::floor(since_start_);
  since_start_ += milliseconds;
  now += static_cast<uint32_t>(std::floor(since_start_) - before);
  World->Frame();
}
