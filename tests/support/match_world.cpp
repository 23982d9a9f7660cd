// match_world.cpp: see match_world.h.
#include "tests/support/match_world.h"

#include "assets/unit3ds.h"
#include "game/globals.h"
#include "game/random.h"
#include "game/sound.h"
#include "game/world.h"
#include "gl/opengl_ext.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "platform/window.h"
#include "tests/support/files.h"

// Open points the platform's clock, keyboard and foreground queries at this object before anything
// else, so the game reads the test's `now` and `held_` instead of real time and keys. Every
// failure sets error and returns false. The destructor then undoes whatever was done by that
// point.
bool MatchWorld::Open(const std::string& settings_text, const std::filesystem::path& base_dir, int w, int h,
                      bool window) {
  width = w;
  height = h;
  platform::SetClockSource([this] { return now; });
  platform::SetKeyboardSource([this](platform::KeyboardSnapshot& keys) {
    for (uint8_t code : held_) keys[code] = platform::kKeyPressed;
  });
  platform::SetForegroundSource([](const platform::Window*) { return true; });
  dir_ = test_files::MakeTempDir("kx_match");
  if (dir_.empty()) {
    error = "no temporary directory";
    return false;
  }
  // The settings file and a link to the base directory go into a fresh temporary directory, which
  // becomes the working directory. Relative paths such as "base/mesh/rocket.3ds" in LoadTextures
  // therefore resolve there. The previous directory is kept so the destructor can return to it.
  std::filesystem::create_directory_symlink(base_dir, dir_ / "base");
  test_files::WriteBytes(dir_ / "kestrix.ini", settings_text);
  old_cwd_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  if (!platform::Init()) {
    error = "no video";
    return false;
  }
  // This is set before the window is made, so a failed window still gets platform::Shutdown in the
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
  World = new TWorld(0, 0);
  World->Width = width;
  World->Height = height;
  ResizeView(width, height);
  World->Mode = 0;
  return true;
}

// The world is deleted before the platform shuts down. The three sources are reset even when Open
// failed early. The temporary directory is removed only after the working directory has moved back
// out of it.
MatchWorld::~MatchWorld() {
  delete World;
  World = nullptr;
  if (opened_) {
    if (MainWindow) platform::DestroyWindow(MainWindow);
    MainWindow = nullptr;
    platform::Shutdown();
  }
  platform::SetClockSource({});
  platform::SetKeyboardSource({});
  platform::SetForegroundSource({});
  if (!old_cwd_.empty()) std::filesystem::current_path(old_cwd_);
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

void MatchWorld::LoadTextures() {
  RocketModel = std::make_unique<T3DModel>();
  RocketModel->LoadFromFile("base/mesh/rocket.3ds");
  World->LoadTextures();
}

// The seed is applied after NewMatch, so draws from this seed begin with the frames that follow.
void MatchWorld::StartMatch(int32_t humans, int32_t bots, uint32_t seed) {
  HumanCount = humans;
  BotCount = bots;
  World->NewMatch();
  SetRandomSeed(seed);
}

// The held set replaces the previous one, so any key left out counts as released. The clock moves
// before the world's frame, so the frame sees the new time: two calls of Frame(16, ...) after Open
// leave now at 32.
void MatchWorld::Frame(uint32_t milliseconds, const std::set<uint8_t>& held) {
  held_ = held;
  now += milliseconds;
  World->Frame();
}
