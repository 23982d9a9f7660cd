// world.h: the one world object that owns a run of the game.
//
// The world grows with the game: today it reads the settings, owns the rendering context and the
// game font, keeps the frame clock and decides suspension. The match itself (seats, textures,
// sounds, bonuses, clouds, menus and HUD) arrives with the modules that draw and simulate it; until
// then Frame shows the loading screen or a title in place of those passes.
#pragma once

#include <cstdint>
#include <string>

struct GlyphFont;

class TWorld {
 public:
  // Builds the world: reads the settings file of the working directory, creates the rendering
  // context on MainWindow with its default state, and the game font's glyph lists. Mode starts at
  // 3, the loading screen.
  TWorld();
  ~TWorld();
  TWorld(const TWorld&) = delete;
  TWorld& operator=(const TWorld&) = delete;

  // One frame; see world.cpp.
  void Frame();

  float Dt = 0.0f;
  uint8_t QuitChosen = 0;
  uint8_t MatchStopped = 1;
  uint8_t Suspended = 0;
  uint8_t Mode = 3;  // 0 menu, 1 game, 2 about, 3 loading
  std::string Resolution;
  int32_t Refresh = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t DesktopWidth = 0;
  int32_t DesktopHeight = 0;
  float LoadProgress = 0.0f;
  uint8_t VSync = 0;
  uint8_t ShowPlaces = 0;

 private:
  void DrawLoadingScreen() const;
  void DrawTitle() const;

  GlyphFont* HudFont = nullptr;
};

// Brings a suspended world back when its window is in the foreground again: the display returns to
// the world's mode (a failure is ignored), and the frame clock restarts from now so that the time
// spent away does not enter the next step.
void ResumeWorld(TWorld& world);
