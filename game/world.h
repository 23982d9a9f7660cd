// world.h: the one world object that owns a run of the game.
//
// The world reads the settings and the model descriptions, owns the rendering context, the game
// font, the sound samples and the texture set, keeps the frame clock, decides suspension, shows the
// menus, reads the controls and the bot plug-ins, and holds the match (game/match.h), which it
// hands what the match draws and sounds with.
#pragma once

#include <GL/gl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/bot_host.h"
#include "game/display_lists.h"
#include "game/match.h"
#include "kestrix_bot.h"
#include "platform/audio.h"
#include "game/recording.h"
#include "platform/game_pads.h"
#include "platform/joystick.h"
#include "platform/settings_table.h"

struct GlyphFont;

// What the world shows, held in TWorld::Mode.
enum WorldMode : uint8_t { kModeMenu = 0, kModeGame = 1, kModeAbout = 2, kModeLoading = 3 };

// One text of the HUD: where it starts in the HUD's 800 x 600 frame (at its baseline), its colour
// and its Windows-1251 text.
struct HudField {
  int32_t x = 0, y = 0;
  uint8_t red = 0, green = 0, blue = 0;
  std::string text;
};

// Where a world finds its files.
struct WorldFolders {
  // The game's data: mesh/, sound/ and textures/ with textures.ini.
  std::string content = "base";
  // Scanned for bot plug-ins at each new match, their files taken together in name order (a name
  // in two folders: the earlier folder's first); none: only the files named in TBotTable::Files
  // are opened.
  std::vector<std::string> plugins;
};

class TWorld {
 public:
  // Builds the world in the game's order from the settings as read (the game's shell reads them
  // from kestrix.ini): model descriptions and engine sounds, the rendering context, the seeded
  // random generator, the effect sounds, the game font, the frame counter. Needs the window
  // (MainWindow) and a GL context for it. Mode starts at the loading screen.
  TWorld(const platform::GameSettings& settings, WorldFolders folders);
  ~TWorld();
  TWorld(const TWorld&) = delete;
  TWorld& operator=(const TWorld&) = delete;

  // Reads the rocket's model, which every missile is drawn with.
  void LoadRocket();
  // Loads the texture set behind the loading bar, drawing a frame after every file, and leaves the
  // world on the menu.
  void LoadTextures();
  // One frame; see world.cpp.
  void Frame();
  // Starts a match with HumanCount human and BotCount bot seats: the aircraft models for the
  // graphics level, the seats at their starts, the bot plug-ins, the limits; the screen goes to play.
  // Without plug-ins (a replay, whose bots' keys are recorded) the bot seats stay, flown by nobody.
  void NewMatch(bool with_plugins = true);
  // FNV-1a of the model and model description files the seats of the match fly, in seat order.
  uint64_t ContentDigest() const;
  // The same for the first `seats` seats' models as they are set now, at this graphics level.
  uint64_t ContentDigestOf(int32_t seats, int32_t graphics) const;
  // Reads the controls at the end of a frame: Esc, the volume keys, the joystick or the mouse as a
  // joystick, the bot keys, and per seat the pitch and weapon controls.
  void ProcessInput();
  // One seat's part of ProcessInput: `pressed` holds its nine controls in binding order; `stick`
  // is true for the last human seat while the joystick (or the mouse as one) is active; `pad_y` is
  // the left stick of the seat's game controller, when it has one connected.
  void ApplySeatControls(int32_t seat, const std::array<bool, 9>& pressed, bool stick,
                         std::optional<uint32_t> pad_y = std::nullopt);
  // Reads the seats' game controllers and says on the HUD which seat gained or lost one.
  void PollPads();
  // ProcessInput's reading of the devices, without applying anything to the seats: Esc, the volume
  // keys, the joystick or the mouse, and each seat's controls (a bot seat's from its plug-in's
  // keys) into FrameControls. A network match reads its own seats' controls so, to send them.
  void ReadControls();
  // The seat joystick 1 (or the mouse) steers; -1 for the last human seat. At one keyboard that is
  // the last person; in a network match, the last person at this machine.
  int32_t StickSeat = -1;
  // Seats a seat with an aircraft model: its description, its lesser model and its engine sound.
  void SetSeatModel(int32_t seat, const std::string& model);
  // A replayed frame's part of ProcessInput: joystick 1 as recorded, then each seat's controls.
  void ApplyRecordedControls(const recording::Frame& frame);
  // Recording and replaying a match (game/recording.h). OnMatchFrame, when set, is called at the
  // end of every frame that ran the match, with its step and the controls the seats received.
  // While ReplayFrame is set, such a frame takes its step and the seats' controls from there
  // instead, and reads neither the clock for the step nor any device.
  std::function<void(const recording::Frame&)> OnMatchFrame;
  const recording::Frame* ReplayFrame = nullptr;
  // False for a frame whose picture nobody will see (a replay catching up at a higher speed): the
  // match runs as ever, its drawing is discarded and nothing is presented.
  bool ShowFrame = true;
  // The match being played, or the last one, or none yet (no seats). Its graphics level and
  // collisions setting are the run's.
  TMatch Match;
  std::vector<GLuint> Textures;
  // Beside each texture, where its picture can show.
  std::vector<ShowingShape> ShowingShapes;
  // The picture in a slot (see texture_slots.h), or none while the set is not loaded that far.
  GLuint TextureAt(size_t slot) const { return Match.Media.TextureAt(slot); }
  // The spheres and model objects drawn every frame; made with the rendering context.
  std::unique_ptr<TDisplayLists> Lists;
  // The rocket's model, loaded with the texture set.
  std::unique_ptr<T3DModel> RocketModel;
  // Each seat's model description, read from the model's .ini file.
  std::array<TModelDesc, 4> ModelDescs;
  uint8_t QuitChosen = 0;
  uint8_t Suspended = 0;
  platform::JoyPosition Joy;
  uint8_t Mode = kModeLoading;  // a WorldMode
  std::string Resolution;
  int32_t Refresh = 0;
  // How the settings say the game shows itself, and how it is shown now (Alt+Enter switches).
  platform::DisplayWay Display = platform::DisplayWay::Fullscreen;
  platform::DisplayWay ShownAs = platform::DisplayWay::Fullscreen;
  int32_t Width = 0;
  int32_t Height = 0;
  uint8_t UseJoystick = 0;
  uint8_t CanContinue = 0;
  // Written once a second by the frame counter on the timer's thread.
  std::atomic<int32_t> FramesCounted{0};
  std::atomic<int32_t> Fps{0};
  int32_t BackgroundIndex = 0;
  int32_t BackgroundClock = 0;
  int32_t DesktopWidth = 0;
  int32_t DesktopHeight = 0;
  float LoadProgress = 0.0f;
  uint8_t VSync = 0;
  int32_t FragLimitSetting = 0;
  int32_t TimeLimitSetting = 0;
  uint8_t ShowFps = 0;
  std::array<std::array<uint8_t, 9>, 4> Keys{};
  std::array<std::array<uint8_t, 9>, 4> BotKeys{};  // per bot slot, the keys of the last frame
  uint8_t StickActive = 0;
  // Per seat, the game controller it may fly with (0 none, else 1 to platform::kMaxPads), from the
  // settings' "Controllers" section; only human seats read theirs.
  std::array<int32_t, 4> SeatPads{};
  platform::GamePads Pads;
  // The controls the seats received in this frame, as a recording keeps them.
  recording::Frame FrameControls;
  bool PadsPolled = false;
  // While a recording plays back: what the replay is doing, on the HUD below the seats' rows.
  std::string ReplayLine;
  // A short line on the HUD about a controller or a network peer, shown until the given TimeGetTime.
  std::string Notice;
  uint32_t NoticeUntil = 0;
  // A line under the menu's items (Windows-1251): who has joined a network game, or what it waits for.
  std::string MenuNote;
  // When set, the menu's "new game" item calls this instead of starting a match at this keyboard:
  // a network game starts its match for every peer.
  std::function<void()> OnNewGame;
  // While a network match runs: Pause does not stop it (the others play on), and Esc leaves it.
  bool NetworkMatch = false;
  uint8_t XButtonHeld = 0;
  int32_t HotItem = 0;
  int32_t MenuCursorX = 0;  // the cursor in the 800 x 600 menu frame
  int32_t MenuCursorY = 0;
  // What GamePass asks for a bot seat's keys: AskPlugInForKeys once plug-ins are accepted, null
  // while none drives the bot seats.
  TProcessAIProc BotProcessAI = nullptr;
  // The bot plug-ins of the run and the state of their calls.
  TBotTable Bots;
  const WorldFolders Folders;
  std::array<std::string, 4> ModelNames;
  std::array<std::string, 4> PoorModelNames;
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
  // The menu's items in their frame, the one under the mouse in yellow; tests measure where the
  // texts land against the boxes a click is taken in.
  void DrawMenu();

 private:
  // A file of the game's data, named relative to the content folder ("mesh/rocket.3ds").
  std::string ContentFile(std::string_view relative) const;
  // Half the width the view shows at this distance in front of the camera.
  float ViewHalfWidthAt(float depth) const;
  void DrawBackground() const;
  void DrawSky() const;
  void DrawGround() const;
  void DrawGroundLights() const;
  void DrawLoadingScreen() const;
  void DrawHud() const;
  void DrawAbout() const;
  void GamePass();
  // Each seat's controls of a frame, as read or as recorded, applied to its aircraft.
  void ApplySeats(const recording::Frame& frame);
  // Scans for bot plug-ins at a new match, registers each accepted one with its seat, takes the bot
  // names from the first, and returns how many were accepted.
  int32_t LoadBotLibraries();
  // Loads one texture into entry `index` and shows the bar at `progress`.
  void LoadOne(const std::string& file, size_t index, uint8_t alpha_threshold, float progress);

  GlyphFont* HudFont = nullptr;
  int32_t GlyphHeight = 0;
  int FpsTimer = 0;
};

// The frame counter's tick, once a second on the timer thread.
void FpsTick(void* world);

// Brings a suspended world back when its window is in the foreground again: the display returns to
// the world's mode (a failure is ignored), the sound plays on, and the frame clock restarts from
// now so that the time spent away does not enter the next step.
void ResumeWorld(TWorld& world);
