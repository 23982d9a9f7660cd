// world.h: the one world object that owns a run of the game.
//
// The world reads the settings and the model descriptions, owns the rendering context, the game
// font, the sound samples and the texture set, keeps the frame clock, decides suspension, and runs
// the match: the seats, the bonuses on the ground, the clouds, the contact pass and the controls.
#pragma once

#include <GL/gl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/bot_host.h"
#include "game/clouds.h"
#include "game/player.h"
#include "kestrix_bot.h"
#include "platform/audio.h"
#include "platform/joystick.h"

struct GlyphFont;
class T3DObject;
struct GLUquadric;

// What the world shows, held in TWorld::Mode.
enum WorldMode : uint8_t { kModeMenu = 0, kModeGame = 1, kModeAbout = 2, kModeLoading = 3 };

// One text of the HUD: where it starts in the HUD's 800 x 600 frame (at its baseline), its colour
// and its Windows-1251 text.
struct HudField {
  int32_t x = 0, y = 0;
  uint8_t red = 0, green = 0, blue = 0;
  std::string text;
};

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
  // Starts a match with HumanCount human and BotCount bot seats: the aircraft models for the
  // graphics level, the seats at their starts, the bot plug-ins, the limits; the screen goes to play.
  void NewMatch();
  // Ends the match as it stands: the aircraft freeze and the HUD shows the places.
  void EndMatch();
  // The contact pass over all seats: bonus pickup, collisions, ground and ceiling, then the death
  // step that turns the aircraft killed so far into wrecks.
  void UpdateContacts();
  // Removes bonus `index`; the later ones move forward, keeping their order.
  void RemoveItem(int32_t index);
  // Counts the bonus timer down by the frame step and places a bonus when it runs out.
  void PlaceBonus();
  // Draws, turns and ages the bonuses on the ground, last first.
  void DrawItems();
  // Reads the controls at the end of a frame: Esc, the volume keys, the joystick or the mouse as a
  // joystick, the bot keys, and per seat the pitch and weapon controls.
  void ProcessInput();
  // One seat's part of ProcessInput: `pressed` holds its nine controls in binding order; `stick`
  // is true for the last human seat while the joystick (or the mouse as one) is active.
  void ApplySeatControls(int32_t seat, const std::array<bool, 9>& pressed, bool stick);
  // Draws a GLU sphere of the world's quadric. The geometry of each size is computed once and kept
  // in a display list, so a sphere drawn every frame costs no trigonometry; the vertices, normals
  // and texture coordinates are exactly those GLU computes.
  void DrawSphere(double radius, int slices, int stacks, bool textured);
  // Draws one model object as T3DObject::Draw does, its faces kept in a display list made at the
  // first draw. ForgetObjectLists drops them before the models they belong to are replaced.
  void DrawObject(const T3DObject& object);
  void ForgetObjectLists();
  // Orders seats 0 to LastSeat by frags, most first, into RankSeat and RankFrags; equal frags
  // keep the lower seat first.
  void RankSeats() const;
  // Takes `dt` as this frame's step: sets Dt, and Ticks from the steps so far with the fraction
  // that did not make a whole tick carried over to the next frame.
  void SetStep(float dt);

  std::vector<std::unique_ptr<TPlayer>> Seats;
  int32_t LastSeat = 0;
  int32_t LastBot = 0;
  std::vector<GLuint> Textures;
  // The picture in a slot (see texture_slots.h), or none while the set is not loaded that far.
  GLuint TextureAt(size_t slot) const { return slot < Textures.size() ? Textures[slot] : 0u; }
  float Dt = 0.0f;
  // Whole ticks of game time that passed with this frame. Clocks that count whole ticks advance by
  // this rather than by a rounded Dt, which would stop them above 200 frames a second and run
  // them fast or slow elsewhere. At Dt = 1 it is 1 every frame.
  int32_t Ticks = 0;
  uint8_t QuitChosen = 0;
  uint8_t MatchStopped = 1;
  uint8_t Suspended = 0;
  platform::JoyPosition Joy;
  uint8_t Mode = kModeLoading;  // a WorldMode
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
  std::array<TItemRecord, KX_ITEM_CAPACITY> Items{};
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
  std::array<std::array<uint8_t, 9>, 4> BotKeys{};  // per bot slot, the keys of the last frame
  uint8_t StickActive = 0;
  uint8_t XButtonHeld = 0;
  int32_t HotItem = 0;
  int32_t MenuCursorX = 0;  // the cursor in the 800 x 600 menu frame
  int32_t MenuCursorY = 0;
  TClouds Clouds;
  // What GamePass asks for a bot seat's keys: AskPlugInForKeys once plug-ins are accepted, null
  // while none drives the bot seats.
  TProcessAIProc BotProcessAI = nullptr;
  // Plug-in calls: how long one may run (0: no limit); whether each bot seat has a library of its
  // own, asked in seat order (the arena), or the first library answers for every bot seat (the
  // game); and the next to ask this frame.
  unsigned BotCallLimitMs = kBotCallLimitMs;
  bool EachSeatOwnLibrary = false;
  size_t NextBotLibrary = 0;
  // The first plug-in failure of the match, as a sentence naming the file and the call; fatal when
  // it crashed or hung (its code may have left the process in any state), not when it only wrote
  // outside its key record and was dropped.
  std::string BotFailure;
  bool BotFailureFatal = false;
  void NoteBotFailure(const std::string& sentence, bool fatal);
  // The libraries the last scan accepted, in name order; only the first one is ever asked for keys.
  std::vector<std::unique_ptr<TBot>> BotLibraries;
  // When not empty, the scan opens exactly these files in this order instead of listing the
  // working directory (the arena names one file per bot seat).
  std::vector<std::string> BotLibraryFiles;
  uint8_t ShowPlaces = 0;
  std::array<std::string, 4> ModelNames;
  std::array<std::string, 4> PoorModelNames;
  GLUquadric* Quadric = nullptr;
  // Per seat, the engine samples loaded; the first is the seat's engine sound.
  std::array<std::array<platform::AudioSample, 10>, 4> EngineSounds{};

  // Builds the glyphs at the height this screen calls for (20 pixels at 800 x 600), so that texts
  // keep their proportions in the 800 x 600 frame they are placed in, whatever the mode. Call it
  // whenever Width and Height change.
  void FitTextToScreen();
  // What the HUD shows this frame, field by field, and how it draws them: the HUD's frame, then
  // each field in its colour at its place.
  std::vector<HudField> HudFields() const;
  void EnterHudFrame() const;
  static void DrawHudField(const HudField& field);

 private:
  // Half the width the view shows at this distance in front of the camera.
  float ViewHalfWidthAt(float depth) const;
  void DrawBackground() const;
  void DrawLoadingScreen() const;
  void DrawHud() const;
  void DrawMenu();
  void DrawAbout() const;
  void GamePass();
  // Scans for bot plug-ins at a new match, registers each accepted one with its seat, takes the bot
  // names from the first, and returns how many were accepted.
  int32_t LoadBotLibraries();
  // Loads one texture into entry `index` and shows the bar at `progress`.
  void LoadOne(const std::string& file, size_t index, uint8_t alpha_threshold, float progress);

  struct SphereList {
    double radius;
    int slices, stacks;
    bool textured;
    GLuint list;
  };
  std::vector<SphereList> SphereLists;
  std::unordered_map<const T3DObject*, GLuint> ObjectLists;
  GlyphFont* HudFont = nullptr;
  int32_t GlyphHeight = 0;
  double TickFraction = 0.0;  // game time since the last whole tick, 0 <= it < 1
  int FpsTimer = 0;
};

// The frame counter's tick, once a second on the timer thread.
void FpsTick(void* world);

// Brings a suspended world back when its window is in the foreground again: the display returns to
// the world's mode (a failure is ignored), the sound plays on, and the frame clock restarts from
// now so that the time spent away does not enter the next step.
void ResumeWorld(TWorld& world);
