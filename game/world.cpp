// world.cpp: world construction, the texture set and the frame driver.
#include "game/world.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "assets/textures.h"
#include "assets/unit3ds.h"
#include "game/frame_step.h"
#include "game/globals.h"
#include "game/model_desc.h"
#include "game/random.h"
#include "game/screens.h"
#include "game/sound.h"
#include "game/texture_slots.h"
#include "gl/fill_probe.h"
#include "gl/opengl_ext.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "platform/settings_table.h"
#include "platform/window.h"

namespace {

// Milliseconds since midnight, UTC: the generator's seed.
uint32_t SeedFromCurrentUtcTime() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto since_midnight = now - floor<days>(now);
  const hh_mm_ss<milliseconds> t(duration_cast<milliseconds>(since_midnight));
  return SeedFromUtcMilliseconds(static_cast<uint32_t>(t.hours().count()),
                                 static_cast<uint32_t>(t.minutes().count()),
                                 static_cast<uint32_t>(t.seconds().count()),
                                 static_cast<uint32_t>(t.subseconds().count()));
}

}  // namespace

TWorld::TWorld(const platform::GameSettings& settings, WorldFolders folders) : Folders(std::move(folders)) {
  // Reals in the description files are read with a full stop whatever the locale (IniFile).
  platform::ShowCursor(false);
  CreatingWorld = 1;
  if (!Sound) Sound = new TSound();
  const std::string sound_dir = ContentFile("sound");
  for (int seat = 0; seat < 4; ++seat) {
    for (int control = 0; control < 9; ++control) Keys[seat][control] = settings.keys[seat][control] & 0xFF;
    PlayerNames[seat] = settings.playerNames[seat];
  }
  VSync = settings.vsync ? 1 : 0;
  Match.Collisions = settings.collisions ? 1 : 0;
  HumanCount = settings.players;
  BotCount = settings.bots;
  Match.Graphics = settings.graph;
  Sound->Volume = static_cast<float>(settings.volume);
  Resolution = settings.resolution;
  Display = settings.display;
  ShownAs = settings.display;
  Refresh = settings.refresh;
  TimeLimitSetting = settings.timeLimit;
  FragLimitSetting = settings.fragLimit;  // a stored 0 already reads as 99999

  for (int seat = 0; seat < 4; ++seat) SetSeatModel(seat, settings.models[seat]);
  Match.TimeLeft = TimeLimitSetting;
  Match.MatchFragLimit = FragLimitSetting;
  ShowFps = settings.showFps ? 1 : 0;
  FramesCounted = 0;
  Fps = 0;
  Suspended = 0;
  // Drawn before the generator is seeded below, so the first bonus always comes after 2000 ticks.
  // Kept: the opening of every game is the same twenty seconds without bonuses.
  Match.BonusTimer = static_cast<float>(2000 + Random(2000));
  Match.ItemCount = 0;

  CreateRenderContext(MainWindow);
  ApplyDefaultRenderState();
  Lists = std::make_unique<TDisplayLists>();
  Match.Media.Sound = Sound;
  Match.Media.Textures = &Textures;
  Match.Media.ShowingShapes = &ShowingShapes;
  Match.Media.Lists = Lists.get();
  Match.Media.Descs = &ModelDescs;
  Match.Media.EngineSounds = &EngineSounds;
  CanContinue = 0;
  Match.MatchStopped = 1;
  Mode = kModeLoading;
  Match.Clouds = TClouds();
  SetRandomSeed(SeedFromCurrentUtcTime());
  for (auto& model : Match.AircraftModels) model = std::make_unique<T3DModel>();
  StartTime = platform::TimeGetTime();
  FrameStamp = 0.0;
  FrameStepCarry = 0.0;
  for (int n = 1; n <= 9; ++n) Sound->LoadSample(sound_dir, std::to_string(n) + ".wav", Sound->Samples);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  // One empty seat until the first match: nothing is drawn for it.
  Match.LastSeat = 0;
  Match.LastBot = 0;
  Match.Seats.clear();
  Match.Seats.resize(1);
  FitTextToScreen();
  FpsTimer = platform::StartPeriodicTimer(1000, FpsTick, this);

  SeatPads = settings.seatPads;
  UseJoystick = settings.useJoystick ? 1 : 0;
  UseMouse = settings.useMouse ? 1 : 0;
  if (UseJoystick && !platform::JoyGetPos(Joy)) UseJoystick = 0;
  if (UseJoystick) UseMouse = 0;
  ConnectPlugIns(&Match, &Bots);
  CreatingWorld = 0;
}

TWorld::~TWorld() {
  ConnectPlugIns(nullptr, nullptr);
  // The samples this world loaded: a process that builds world after world (the arena, the tests)
  // would otherwise keep every one of them.
  if (Sound) {
    TSound::FreeSamples(Sound->Samples);
    for (auto& engine : EngineSounds) TSound::FreeSamples(engine);
  }
  // The lists go with the models and the context they were made in.
  Match.Media.Lists = nullptr;
  Lists.reset();
  platform::StopPeriodicTimer(FpsTimer);
  FreeGlyphFont(HudFont);
}

void TWorld::LoadOne(const std::string& file, size_t index, uint8_t alpha_threshold, float progress) {
  if (ShowingShapes.size() < Textures.size()) ShowingShapes.resize(Textures.size());
  LoadTextureFile(ContentFile("textures/" + file), Textures[index], alpha_threshold, &ShowingShapes[index]);
  LoadProgress = progress;
  Frame();
}

void TWorld::SetSeatModel(int32_t seat, const std::string& model) {
  if (seat < 0 || seat >= 4) return;
  const size_t i = static_cast<size_t>(seat);
  ModelNames[i] = model;
  const std::string desc_path = platform::ResolvePath(ContentFile("mesh/" + model + ".ini"));
  platform::IniFile desc = platform::IniFile::Load(desc_path);
  if (const std::string problem = DescriptionProblem(desc); !problem.empty()) {
    std::fprintf(stderr, "%s: %s; the model goes without its description.\n", desc_path.c_str(), problem.c_str());
    desc = platform::IniFile();
  }
  ReadModelDescription(desc, ModelDescs[i]);
  PoorModelNames[i] = ReadPoorModelName(desc);
  // A seat given another model hears that model's engine, not both.
  TSound::FreeSamples(EngineSounds[i]);
  Sound->LoadSample(ContentFile("sound"), ReadEngineSoundName(desc), EngineSounds[i]);
}

std::string TWorld::ContentFile(std::string_view relative) const {
  std::string path = Folders.content;
  path += '/';
  path += relative;
  return path;
}

void TWorld::LoadRocket() {
  RocketModel = std::make_unique<T3DModel>();
  RocketModel->LoadFromFile(ContentFile("mesh/rocket.3ds"));
}

void TWorld::LoadTextures() {
  Textures.assign(slots::kSkyFirst, 0);
  ShowingShapes.assign(slots::kSkyFirst, ShowingShape{});
  for (int i = 0; i < 8; ++i) {
    // The glow picture (misc7) keeps every pixel; the others lose their darkest ones.
    LoadOne("misc" + std::to_string(i) + ".jpg", static_cast<size_t>(i), i == slots::kGlow ? 0 : 70,
            static_cast<float>(i + 1) / 8.0f * 20.0f);
  }
  for (int j = 0; j < 2; ++j) {
    LoadOne("cloud" + std::to_string(j) + ".jpg", slots::kCloudFirst + static_cast<size_t>(j), 10,
            20.0f + static_cast<float>(j + 1) / 2.0f * 20.0f);
  }
  const std::string set_path = platform::ResolvePath(ContentFile("textures/textures.ini"));
  std::string problem;
  BackgroundCount = ReadBackgroundCount(platform::IniFile::Load(set_path), kMaxBackgrounds, problem);
  if (!problem.empty()) std::fprintf(stderr, "%s: %s; the file is not used.\n", set_path.c_str(), problem.c_str());
  Textures.resize(slots::Count(BackgroundCount), 0);
  for (int k = 0; k < BackgroundCount; ++k) {
    LoadOne("back" + std::to_string(k) + ".jpg", slots::Sky(k), 0,
            40.0f + static_cast<float>(k + 1) / static_cast<float>(BackgroundCount) * 40.0f);
  }
  for (int l = 0; l < 9; ++l) {
    LoadOne("gift" + std::to_string(l) + ".jpg", slots::Bonus(l, BackgroundCount), 0,
            80.0f + static_cast<float>(l + 1) / 9.0f * 15.0f);
  }
  LoadProgress = 100.0f;
  Frame();
  Mode = kModeMenu;
  platform::ShowCursor(true);
}

int32_t TWorld::LoadBotLibraries() {
  // Libraries of an earlier scan stay loaded, but are no longer called.
  Bots.Libraries.clear();
  BotProcessAI = nullptr;
  Bots.Failure.clear();
  Bots.FailureFatal = false;
  std::vector<std::string> paths = Bots.Files;
  if (paths.empty()) {
    std::vector<std::pair<std::string, std::string>> found;  // name, path
    for (const std::string& folder : Folders.plugins) {
      // Always by a path with a folder in it: a bare name would send the loader through the
      // system's library path instead of this folder.
      for (const std::string& name : platform::ListFiles(folder, platform::LibrarySuffix())) {
        found.emplace_back(name, folder + "/" + name);
      }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& entry : found) paths.push_back(std::move(entry.second));
  }
  for (const std::string& path : paths) {
    std::unique_ptr<TBot> bot = OpenBotLibrary(path);
    if (!bot) continue;
    const size_t index = Bots.Libraries.size();
    const int32_t seat = index < Bots.Seats.size() ? Bots.Seats[index] : HumanCount + static_cast<int32_t>(index);
    // In the list before RegisterDLL runs: the plug-in may already read records through the first
    // library's Scratch from inside that call.
    Bots.Libraries.push_back(std::move(bot));
    std::string error;
    if (!RegisterBot(*Bots.Libraries.back(), seat, Bots.CallLimitMs, error)) Bots.NoteFailure(error, true);
  }
  if (Bots.Libraries.empty()) return 0;
  TBot& first = *Bots.Libraries.front();
  for (std::string& name : BotNames) {
    std::string error;
    if (!AskBotName(first, Bots.CallLimitMs, name, error)) {
      name.clear();
      if (!error.empty()) Bots.NoteFailure(error, true);
    }
  }
  BotProcessAI = AskPlugInForKeys;
  return static_cast<int32_t>(Bots.Libraries.size());
}

void TWorld::NewMatch(bool with_plugins) {
  std::array<std::string, 4> model_files;
  for (size_t i = 0; i < model_files.size(); ++i) {
    const std::string& name = Match.Graphics == platform::kGraphFull ? ModelNames[i] : PoorModelNames[i];
    model_files[i] = ContentFile("mesh/" + name + ".3ds");
  }
  Match.Media.Rocket = RocketModel.get();
  Match.PlaceSeats(HumanCount, BotCount, model_files);
  if (!with_plugins) {
    BotProcessAI = nullptr;
  } else if (LoadBotLibraries() == 0) {
    BotCount = 0;
    // Seats that nothing would fly are not kept in the match.
    Match.DropBotSeats(HumanCount);
  }
  Mode = kModeGame;
  platform::SetCursorPos(MainWindow, Width / 2, Height / 2);
  CanContinue = 1;
  platform::ShowCursor(false);
  Match.Begin(FragLimitSetting, TimeLimitSetting);
}

uint64_t TWorld::ContentDigest() const { return ContentDigestOf(Match.LastSeat + 1, Match.Graphics); }

uint64_t TWorld::ContentDigestOf(int32_t seats, int32_t graphics) const {
  uint64_t digest = recording::Fnv1a(nullptr, 0);
  for (int32_t s = 0; s < seats && s < 4; ++s) {
    const size_t i = static_cast<size_t>(s);
    const std::string& model = graphics == platform::kGraphFull ? ModelNames[i] : PoorModelNames[i];
    for (const std::string& file : {ContentFile("mesh/" + model + ".3ds"), ContentFile("mesh/" + ModelNames[i] + ".ini")}) {
      // A missing file adds nothing; a replay's models must then be missing too.
      std::vector<uint8_t> bytes;
      platform::ReadWholeFile(platform::ResolvePath(file), bytes);
      digest = recording::Fnv1a(bytes.data(), bytes.size(), digest);
    }
  }
  return digest;
}

void FpsTick(void* world) {
  auto* w = static_cast<TWorld*>(world);
  w->Fps = w->FramesCounted.load();
  w->FramesCounted = 0;
}

void TWorld::Frame() {
  // A game that is not in front gives the display back and steps aside; the loop brings it back.
  // The loading screen keeps going, so switching away while it loads does not interrupt it.
  // In a window the game only waits: the match and the sound stop, and the window stays as it is.
  // A network match cannot wait: the others play on, and a frame skipped here would leave this
  // machine's match behind theirs. It keeps running behind other windows.
  if (!platform::IsForeground(MainWindow) && Mode != kModeLoading && !NetworkMatch) {
    Suspended = 1;
    Sound->Pause();
    if (ShownAs != platform::DisplayWay::Window) {
      RestoreDisplayMode();
      platform::MinimizeWindow(MainWindow);
    }
  }
  if (Suspended && !NetworkMatch) return;

  // A replayed frame runs as it began when recorded: stopped or not, with the settings of then.
  const bool replaying = ReplayFrame && Mode == kModeGame;
  if (replaying) {
    Match.MatchStopped = ReplayFrame->stopped ? 1 : 0;
    Match.Collisions = ReplayFrame->collisions ? 1 : 0;
    Match.Graphics = std::clamp(ReplayFrame->graphics, platform::kGraphLow, platform::kMaxGraph);
  }
  const bool stopped_at_start = Match.MatchStopped != 0, collisions_at_start = Match.Collisions != 0;
  const int32_t graphics_at_start = Match.Graphics;

  // A replay takes its steps from the recording; the stamp still moves, for what is drawn by it.
  const uint32_t now = platform::TimeGetTime() - StartTime;
  const float measured = frame_step::Advance(FrameStamp, PrevFrameStamp, FrameStepCarry, now, platform::TimeGetTime() - StartTime);
  Match.SetStep(replaying ? ReplayFrame->dt : measured);

  // The sky changes every 12000 ticks of play, two minutes at any frame rate.
  if (!Match.MatchStopped) {
    BackgroundClock += Match.Ticks;
    if (BackgroundClock >= 12000) {
      BackgroundIndex = BackgroundIndex + 1 >= BackgroundCount ? 0 : BackgroundIndex + 1;
      BackgroundClock = 0;
    }
  }

  ClearFrame();
  if (Mode == kModeLoading) {
    DrawLoadingScreen();
    PresentFrame(MainWindow);
    return;
  }
  // A frame nobody will see still runs the match, which draws as it moves: its drawing is thrown
  // away before it reaches a pixel, and it is not presented.
  if (!ShowFrame) glEnable(GL_RASTERIZER_DISCARD);
  DrawBackground();
  const bool match_ran = Mode == kModeGame;
  if (Mode == kModeGame) {
    GamePass();
  } else if (Mode == kModeMenu) {
    DrawMenu();
  } else if (Mode == kModeAbout) {
    DrawAbout();
  }
  if (ShowFrame) {
    ApplyVerticalSync(VSync != 0);
    PresentFrame(MainWindow);
  } else {
    glDisable(GL_RASTERIZER_DISCARD);
  }
  ProcessInput();
  if (match_ran && OnMatchFrame) {
    FrameControls.stopped = stopped_at_start;
    FrameControls.collisions = collisions_at_start;
    FrameControls.graphics = graphics_at_start;
    OnMatchFrame(FrameControls);
  }
}

void TWorld::GamePass() {
  glEnable(GL_LIGHTING);
  for (auto& row : BotKeys) row.fill(0);
  Bots.Next = 0;
  // One key record per frame: a plug-in that leaves a byte alone passes on the previous bot
  // seat's value.
  TKeyRecord bot_keys{};
  for (int32_t s = 0; s <= Match.LastSeat; ++s) {
    TPlayer* player = Match.Seats[static_cast<size_t>(s)].get();
    if (!player) continue;
    player->Update();
    if (player->IsBot() && BotProcessAI && Bots.Flies(s)) {
      BotProcessAI(&bot_keys);
      const int32_t slot = s - HumanCount;
      if (slot >= 0 && slot < static_cast<int32_t>(BotKeys.size())) {
        std::copy(std::begin(bot_keys.Keys), std::end(bot_keys.Keys), BotKeys[static_cast<size_t>(slot)].begin());
      }
    }
  }
  Match.StepField();
  const GLuint cloud_pictures[2] = {TextureAt(slots::kCloudFirst), TextureAt(slots::kCloudFirst + 1)};
  const ShowingShape* cloud_shapes[2] = {&Match.Media.ShowingShapeAt(slots::kCloudFirst),
                                         &Match.Media.ShowingShapeAt(slots::kCloudFirst + 1)};
  Match.Clouds.Draw(cloud_pictures, cloud_shapes);
  glEnable(GL_LIGHTING);
  Match.DrawItems(BackgroundCount);
  glDisable(GL_LIGHTING);
  DrawHud();
  ++FramesCounted;
  glEnable(GL_LIGHTING);
}

// Text is placed in an 800 x 600 frame laid over the perspective view, whatever the resolution.
static void EnterTextFrame(double far_plane) {
  glLoadIdentity();
  glOrtho(0.0, 800.0, 600.0, 0.0, 0.0, far_plane);
}

float TWorld::ViewHalfWidthAt(float depth) const {
  // The view is 70 degrees high; its width follows the screen's shape.
  const float aspect = Height > 0 ? static_cast<float>(Width) / static_cast<float>(Height) : 4.0f / 3.0f;
  // tan 35 degrees as a float, written out: an optimising build folds the call to this nearest
  // value while an unoptimised one calls the library, whose tanf is a unit in the last place
  // lower, and at a wide screen that moves the edge of the sky by a pixel between the two.
  constexpr float kTanHalfView = 0x1.66819ep-1f;
  return depth * kTanHalfView * aspect;
}

void TWorld::DrawBackground() const {
  DrawSky();
  DrawGround();
  DrawGroundLights();
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
}

// The sky and the ground cover a third of the frame's fragments at least, so what each of their
// fragments costs counts most. Both are drawn in opaque white, so their pictures are taken as they
// are rather than multiplied by white: the same values to the bit, for less work.
void TWorld::DrawSky() const {
  // One picture behind the whole plane. It was made for 4:3 and ends at the sides of a wider
  // screen, so there it stretches to the screen's width.
  const fill_probe::Scope probe(fill_probe::Part::kSky);
  const float sky_half = std::max(4.7f, ViewHalfWidthAt(5.0f));
  glTranslatef(-sky_half, 3.5f, -5.0f);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, TextureAt(slots::Sky(BackgroundIndex)));
  glColor3f(1.0f, 1.0f, 1.0f);
  glDisable(GL_LIGHTING);
  // The sky pictures are opaque, so blending would only copy them at the cost of reading the whole
  // window back: the picture is the same without it.
  glDisable(GL_BLEND);
  const ReplaceTextureScope as_is;
  glBegin(GL_QUADS);
  glNormal3f(0.0f, 0.0f, 1.0f);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(0.0f, 0.0f, 0.0f);
  glTexCoord2f(0.0f, -1.0f);
  glVertex3f(0.0f, -7.0f, 0.0f);
  glTexCoord2f(1.0f, -1.0f);
  glVertex3f(2.0f * sky_half, -7.0f, 0.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex3f(2.0f * sky_half, 0.0f, 0.0f);
  glEnd();
  glEnable(GL_BLEND);
}

// A strip below the plane with its picture repeated 15 times. Its dark texels are keyed out, so it
// is blended.
void TWorld::DrawGround() const {
  const fill_probe::Scope probe(fill_probe::Part::kGround);
  glLoadIdentity();
  glTranslatef(0.0f, -4.2f, -7.0f);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBindTexture(GL_TEXTURE_2D, TextureAt(slots::kGround));
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  // Wider than a wide screen shows it, the picture keeping its 15 repeats per 14 units.
  const float ground_half = std::max(7.0f, ViewHalfWidthAt(7.0f));
  const float s_left = (7.0f - ground_half) * 15.0f / 14.0f, s_right = (7.0f + ground_half) * 15.0f / 14.0f;
  const ReplaceTextureScope as_is;
  glBegin(GL_QUADS);
  glNormal3f(0.0f, 1.0f, 0.0f);
  glTexCoord2f(s_left, 0.0f);
  glVertex3f(-ground_half, 0.0f, 0.0f);
  glTexCoord2f(s_left, 1.0f);
  glVertex3f(-ground_half, 0.0f, 1.0f);
  glTexCoord2f(s_right, 1.0f);
  glVertex3f(ground_half, 0.0f, 1.0f);
  glTexCoord2f(s_right, 0.0f);
  glVertex3f(ground_half, 0.0f, 0.0f);
  glEnd();
}

// Two rows of fourteen on the ground, whose brightness runs in a wave along the rows. Drawn in the
// ground's frame, without depth test or culling.
void TWorld::DrawGroundLights() const {
  const fill_probe::Scope probe(fill_probe::Part::kGroundLights);
  glTranslatef(-5.9f, 0.0f, 0.3f);
  glBindTexture(GL_TEXTURE_2D, TextureAt(slots::kGlow));
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  auto light = [] {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-0.05f, -0.05f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(-0.05f, 0.05f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(0.05f, 0.05f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(0.05f, -0.05f, 0.0f);
    glEnd();
  };
  for (int i = 0; i < 14; ++i) {
    glColor4f(1.0f, 0.0f, 0.0f, std::sin(static_cast<float>(FrameStamp) / 1000.0f + static_cast<float>(i) / 2.0f));
    light();
    glTranslatef(0.0f, 0.0f, 0.4f);
    light();
    glTranslatef(0.93f, 0.0f, -0.4f);
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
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

namespace {

void PrintAt(int32_t x, int32_t y, const std::string& text) {
  glRasterPos2i(x, y);
  PrintGlyphs(kGlyphBase, text, false);
}

}  // namespace

void TWorld::FitTextToScreen() {
  const int32_t height = screens::GlyphHeightFor(Width, Height);
  if (HudFont && height == GlyphHeight) return;
  FreeGlyphFont(HudFont);
  HudFont = CreateGlyphFont("Arial Narrow", height, true);
  GlyphHeight = height;
  BuildGlyphLists(HudFont, kGlyphBase);
}

void TWorld::EnterHudFrame() const {
  // The HUD's frame starts a little left of the screen, by an amount that follows the display
  // width, so its columns shift slightly from one mode to another. Kept: the HUD's place on the
  // screen is part of how the game looks in each mode.
  glLoadIdentity();
  glOrtho(static_cast<double>(Width) * -20.0 / 1280.0, 800.0, 600.0, 0.0, 0.0, 1.0);
}

void TWorld::DrawHudField(const HudField& field) {
  glColor3ub(field.red, field.green, field.blue);
  PrintAt(field.x, field.y, field.text);
}

std::vector<HudField> TWorld::HudFields() const {
  std::vector<HudField> fields;
  auto add = [&fields](int32_t x, int32_t y, std::array<uint8_t, 3> colour, std::string text) {
    fields.push_back({x, y, colour[0], colour[1], colour[2], std::move(text)});
  };
  constexpr std::array<uint8_t, 3> kSeatText = {200, 50, 150}, kMatchText = {100, 200, 50};
  // The name a seat goes by: the settings name of a human, the plug-in's name of a bot.
  auto seat_name = [this](int32_t seat) -> const std::string& {
    return seat < HumanCount ? PlayerNames[static_cast<size_t>(seat) & 3]
                             : BotNames[static_cast<size_t>(seat - HumanCount) & 3];
  };
  for (int32_t j = 0; j <= Match.LastSeat && j < static_cast<int32_t>(Match.Seats.size()); ++j) {
    const TPlayer* player = Match.Seats[static_cast<size_t>(j)].get();
    if (!player) continue;
    const screens::HudRow row = screens::MakeHudRow(player->Rec, seat_name(j));
    const int32_t y = 120 + 20 * j;
    add(40, y, kSeatText, row.name_and_frags);
    add(160, y, kSeatText, row.lives);
    add(240, y, kSeatText, row.streak);
    add(330, y, kSeatText, row.ammo);
    add(465, y, kSeatText, row.weapon);
    add(595, y, kSeatText, row.speed_bonus);
    add(635, y, kSeatText, row.shield_bonus);
    if (j != 0) continue;
    // The frame counter keeps the colour of the seat rows it follows.
    if (ShowFps) add(690, 100, kSeatText, screens::FpsText(Fps.load()));
    add(40, 100, kMatchText, screens::TimerText(static_cast<float>(Match.TimeLeft)));
    add(160, 100, kMatchText, screens::FragLimitText(Match.MatchFragLimit));
    if (Match.ShowPlaces) {
      for (int32_t k = 0; k <= Match.LastSeat && k < 4; ++k) {
        const int32_t seat = Match.RankSeat[static_cast<size_t>(k)];
        const TPlayer* ranked = seat >= 0 && seat < static_cast<int32_t>(Match.Seats.size()) ? Match.Seats[static_cast<size_t>(seat)].get() : nullptr;
        add(300, 300 + 30 * k, kMatchText, screens::PlaceText(k, seat_name(seat), ranked ? ranked->Rec.Frags : 0));
      }
    }
  }
  if (!ReplayLine.empty()) add(40, 230, kMatchText, ReplayLine);
  // Below the seats' rows, for a few seconds after a controller came or went.
  if (!Notice.empty() && static_cast<int32_t>(NoticeUntil - platform::TimeGetTime()) > 0) {
    add(40, 210, kMatchText, Notice);
  }
  return fields;
}

void TWorld::DrawHud() const {
  EnterHudFrame();
  const fill_probe::Scope probe(fill_probe::Part::kText);
  for (const HudField& field : HudFields()) DrawHudField(field);
}

void TWorld::DrawMenu() {
  glDisable(GL_LIGHTING);
  EnterTextFrame(1.0);
  int x = 0;
  int y = 0;
  platform::GetCursorPos(x, y);
  MenuCursorX = DesktopWidth > 0 ? x * 800 / DesktopWidth : 0;
  MenuCursorY = DesktopHeight > 0 ? y * 600 / DesktopHeight : 0;
  HotItem = screens::HitMenuItem(MenuCursorX, MenuCursorY, CanContinue != 0);
  for (const screens::MenuItem& item : screens::kMenuItems) {
    if (item.number == screens::kMenuContinue && !CanContinue) continue;
    if (item.number == HotItem) {
      glColor3ub(255, 255, 0);
    } else {
      glColor3ub(150, 100, 125);
    }
    PrintAt(screens::kMenuTextX, item.text_y,
            screens::MenuText(item.number, HumanCount, BotCount, Match.Collisions != 0, Match.Graphics));
  }
  if (!MenuNote.empty()) {
    glColor3ub(128, 200, 128);
    PrintAt(40, 470, MenuNote);
  }
}

void TWorld::DrawAbout() const {
  glDisable(GL_LIGHTING);
  EnterTextFrame(1.0);
  glColor3ub(128, 200, 128);
  for (const screens::AboutLine& line : screens::AboutLines()) PrintAt(line.x, line.y, line.text);
}

void ResumeWorld(TWorld& world) {
  if (world.ShownAs == platform::DisplayWay::Fullscreen) EnterFullscreenMode(world.Width, world.Height, world.Refresh);
  if (world.ShownAs == platform::DisplayWay::Desktop) platform::SetDesktopFullscreen(MainWindow);
  world.Suspended = 0;
  Sound->Resume();
  FrameStamp = static_cast<double>(platform::TimeGetTime() - StartTime);
}
