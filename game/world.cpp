// world.cpp: world construction and the frame driver, as far as the game has them today.
#include "game/world.h"

#include <GL/gl.h>

#include <cmath>

#include "game/globals.h"
#include "gl/opengl_ext.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/settings_table.h"
#include "platform/window.h"

TWorld::TWorld() {
  CreatingWorld = 1;
  const platform::IniFile ini = platform::IniFile::Load(platform::ResolvePath("kestrix.ini"));
  const platform::GameSettings settings = platform::ReadGameSettings(ini);
  HumanCount = settings.players;
  BotCount = settings.bots;
  VSync = settings.vsync ? 1 : 0;
  Resolution = settings.resolution;
  Refresh = settings.refresh;

  StartTime = platform::TimeGetTime();
  FrameStamp = 0;
  CreateRenderContext(MainWindow);
  ApplyDefaultRenderState();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  HudFont = CreateGlyphFont("Arial Narrow", 20, true);
  BuildGlyphLists(HudFont, kGlyphBase);
  CreatingWorld = 0;
}

TWorld::~TWorld() { FreeGlyphFont(HudFont); }

void TWorld::Frame() {
  // A game that is not in front gives the display back and steps aside; the loop brings it back.
  // The loading screen keeps going, so switching away while it loads does not interrupt it.
  if (!platform::IsForeground(MainWindow) && Mode != 3) {
    Suspended = 1;
    RestoreDisplayMode();
    platform::MinimizeWindow(MainWindow);
  }
  if (Suspended) return;

  // The step is measured against a smoothed stamp that trails the current frame by about one
  // frame interval; at 100 frames a second one tick (Dt = 1) is a hundredth of a second.
  const uint32_t now = platform::TimeGetTime();
  Dt = static_cast<float>(static_cast<uint32_t>(now - FrameStamp - StartTime)) / 20.0f;
  PrevFrameStamp = FrameStamp;
  FrameStamp = static_cast<uint32_t>(PrevFrameStamp + (platform::TimeGetTime() - StartTime)) >> 1;

  ClearFrame();
  if (Mode == 3) {
    DrawLoadingScreen();
    PresentFrame(MainWindow);
    return;
  }
  // The sky, ground, match and menus are drawn here once the world has them.
  DrawTitle();
  ApplyVerticalSync(VSync != 0);
  PresentFrame(MainWindow);
}

// Text is placed in an 800 x 600 frame laid over the perspective view, whatever the resolution.
static void EnterTextFrame(double far_plane) {
  glLoadIdentity();
  glOrtho(0.0, 800.0, 600.0, 0.0, 0.0, far_plane);
}

void TWorld::DrawLoadingScreen() const {
  glTranslatef(-4.0f, 0.0f, -4.7f);
  glBindTexture(GL_TEXTURE_2D, 0);
  const float p = LoadProgress;
  // The bar's right end turns from red to green as it grows to 8 units at 100 %.
  const auto red = static_cast<GLubyte>(std::nearbyint(255.0f - 2.55f * p));
  const auto green = static_cast<GLubyte>(std::nearbyint(2.55f * p));
  glBegin(GL_QUADS);
  glColor3ub(255, 0, 0);
  glVertex3f(0.0f, 0.0f, 0.0f);
  glColor3ub(red, green, 0);
  glVertex3f(0.08f * p, 0.0f, 0.0f);
  glVertex3f(0.08f * p, 0.1f, 0.0f);
  glColor3ub(255, 0, 0);
  glVertex3f(0.0f, 0.1f, 0.0f);
  glEnd();
  EnterTextFrame(2.0);
  glColor3f(0.5f, 0.5f, 0.5f);
  glDisable(GL_LIGHTING);
  glRasterPos2i(350, 270);
  PrintGlyphs(kGlyphBase, "LOADING...", false);
  glEnable(GL_LIGHTING);
}

void TWorld::DrawTitle() const {
  EnterTextFrame(1.0);
  glDisable(GL_LIGHTING);
  glColor3f(0.9f, 0.8f, 0.3f);
  glRasterPos2i(360, 290);
  PrintGlyphs(kGlyphBase, "KESTRIX", false);
  glEnable(GL_LIGHTING);
}

void ResumeWorld(TWorld& world) {
  EnterFullscreenMode(world.Width, world.Height, world.Refresh);
  world.Suspended = 0;
  FrameStamp = platform::TimeGetTime() - StartTime;
}
