// world.h: the one world object that owns a run of the game.
//
// The world grows with the game: it reads the settings and the model descriptions, owns the
// rendering context, the game font, the sound samples and the texture set, keeps the frame clock
// and decides suspension. The match passes (aircraft, clouds, bonuses, menus and HUD) arrive with
// the modules that draw and simulate them; until then Frame shows the loading screen or a title.
#pragma once

#include <GL/gl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/player.h"
#include "platform/audio.h"
#include "platform/joystick.h"

struct GlyphFont;
struct GLUquadric;

class TWorld {
 public:
  // Builds the world in the game's order: settings, model descriptions and engine sounds, the
  // rendering context, the seeded random generator, the effect sounds, the game font, the frame
  // counter. The settings file is kestrix.ini in the working directory; data comes from base/.
  // Mode starts at 3, the loading screen.
  TWorld(int32_t last_seat, int32_t last_bot);
  ~TWorld();
  TWorld(const TWorld&) = delete;
  TWorld& operator=(const TWorld&) = delete;

  // Loads the texture set behind the loading bar, drawing a frame after every file, and leaves the
  // world on the menu.
  void LoadTextures();
  // One frame; see world.cpp.
  void Frame();
  // Orders seats 0 to LastSeat by frags, most first, into RankSeat and RankFrags; equal frags
  // keep the lower seat first.
  void RankSeats() const;

  std::vector<std::unique_ptr<TPlayer>> Seats;
  int32_t LastSeat = 0;
  int32_t LastBot = 0;
  std::vector<GLuint> Textures;
  float Dt = 0.0f;
  uint8_t QuitChosen = 0;
  uint8_t MatchStopped = 1;
  uint8_t Suspended = 0;
  platform::JoyPosition Joy;
  uint8_t Mode = 3;  // 0 menu, 1 game, 2 about, 3 loading
  std::string Resolution;
  int32_t Refresh = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  uint8_t UseJoystick = 0;
  uint8_t CanContinue = 0;
  uint8_t Collisions = 0;
  int32_t Graphics = 1;
  // Written once a second by the frame counter on the timer's thread.
  std::atomic<int32_t> FramesCounted{0};
  std::atomic<int32_t> Fps{0};
  int32_t BackgroundIndex = 0;
  int32_t BackgroundClock = 0;
  float BonusTimer = 0.0f;
  int32_t ItemCount = 0;
  int32_t DesktopWidth = 0;
  int32_t DesktopHeight = 0;
  float LoadProgress = 0.0f;
  uint8_t VSync = 0;
  float TimeLeft = 0.0f;
  int32_t MatchFragLimit = 0;
  int32_t FragLimitSetting = 0;
  int32_t TimeLimitSetting = 0;
  uint8_t ShowFps = 0;
  std::array<std::array<uint8_t, 9>, 4> Keys{};
  uint8_t ShowPlaces = 0;
  std::array<std::string, 4> ModelNames;
  std::array<std::string, 4> PoorModelNames;
  GLUquadric* Quadric = nullptr;
  // Per seat, the engine samples loaded; the first is the seat's engine sound.
  std::array<std::array<platform::AudioSample, 10>, 4> EngineSounds{};

 private:
  void DrawBackground() const;
  void DrawLoadingScreen() const;
  void DrawTitle() const;
  // Loads one texture into entry `index` and shows the bar at `progress`.
  void LoadOne(const std::string& file, size_t index, uint8_t alpha_threshold, float progress);

  GlyphFont* HudFont = nullptr;
  int FpsTimer = 0;
};

// The frame counter's tick, once a second on the timer thread.
void FpsTick(void* world);

// Brings a suspended world back when its window is in the foreground again: the display returns to
// the world's mode (a failure is ignored), the sound plays on, and the frame clock restarts from
// now so that the time spent away does not enter the next step.
void ResumeWorld(TWorld& world);
