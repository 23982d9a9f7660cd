// world.cpp: world construction, the texture set and the frame driver.
#include "game/world.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "assets/textures.h"
#include "assets/unit3ds.h"
#include "game/globals.h"
#include "game/model_desc.h"
#include "game/random.h"
#include "game/screens.h"
#include "game/sound.h"
#include "game/texture_slots.h"
#include "gl/opengl_ext.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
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

TWorld::TWorld(int32_t last_seat, int32_t last_bot) {
  // Reals in the description files are read with a full stop whatever the locale (IniFile).
  platform::ShowCursor(false);
  CreatingWorld = 1;
  if (!Sound) Sound = new TSound();

  const platform::IniFile ini = platform::IniFile::Load(platform::ResolvePath("kestrix.ini"));
  const platform::GameSettings settings = platform::ReadGameSettings(ini);
  for (int seat = 0; seat < 4; ++seat) {
    for (int control = 0; control < 9; ++control) Keys[seat][control] = settings.keys[seat][control] & 0xFF;
    PlayerNames[seat] = settings.playerNames[seat];
  }
  VSync = settings.vsync ? 1 : 0;
  Collisions = settings.collisions ? 1 : 0;
  HumanCount = settings.players;
  BotCount = settings.bots;
  Graphics = settings.graph;
  Sound->Volume = static_cast<float>(settings.volume);
  Resolution = settings.resolution;
  Refresh = settings.refresh;
  TimeLimitSetting = settings.timeLimit;
  FragLimitSetting = settings.fragLimit;  // a stored 0 already reads as 99999

  for (int seat = 0; seat < 4; ++seat) {
    ModelNames[seat] = settings.models[seat];
    const std::string desc_path = platform::ResolvePath("base/mesh/" + ModelNames[seat] + ".ini");
    platform::IniFile desc = platform::IniFile::Load(desc_path);
    if (const std::string problem = DescriptionProblem(desc); !problem.empty()) {
      std::fprintf(stderr, "%s: %s; the model goes without its description.\n", desc_path.c_str(), problem.c_str());
      desc = platform::IniFile();
    }
    ReadModelDescription(desc, ModelDescs[seat]);
    PoorModelNames[seat] = ReadPoorModelName(desc);
    Sound->LoadSample(ReadEngineSoundName(desc), EngineSounds[seat]);
  }
  TimeLeft = static_cast<float>(TimeLimitSetting);
  MatchFragLimit = FragLimitSetting;
  ShowFps = settings.showFps ? 1 : 0;
  FramesCounted = 0;
  Fps = 0;
  Suspended = 0;
  // Drawn before the generator is seeded below, so the first bonus always comes after 2000 ticks.
  BonusTimer = static_cast<float>(2000 + Random(2000));
  ItemCount = 0;

  CreateRenderContext(MainWindow);
  ApplyDefaultRenderState();
  Quadric = gluNewQuadric();
  gluQuadricNormals(Quadric, GLU_SMOOTH);
  CanContinue = 0;
  MatchStopped = 1;
  Mode = kModeLoading;
  Clouds = TClouds();
  SetRandomSeed(SeedFromCurrentUtcTime());
  for (auto& model : AircraftModels) model = std::make_unique<T3DModel>();
  StartTime = platform::TimeGetTime();
  FrameStamp = 0;
  for (int n = 1; n <= 9; ++n) Sound->LoadSample(std::to_string(n) + ".wav", Sound->Samples);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  LastSeat = last_seat;
  LastBot = last_bot;
  Seats.clear();
  Seats.resize(static_cast<size_t>(LastSeat + 1));
  FitTextToScreen();
  FpsTimer = platform::StartPeriodicTimer(1000, FpsTick, this);

  UseJoystick = settings.useJoystick ? 1 : 0;
  UseMouse = settings.useMouse ? 1 : 0;
  if (UseJoystick && !platform::JoyGetPos(Joy)) UseJoystick = 0;
  if (UseJoystick) UseMouse = 0;
  CreatingWorld = 0;
}

TWorld::~TWorld() {
  // The samples this world loaded: a process that builds world after world (the arena, the tests)
  // would otherwise keep every one of them.
  if (Sound) {
    TSound::FreeSamples(Sound->Samples);
    for (auto& engine : EngineSounds) TSound::FreeSamples(engine);
  }
  ForgetObjectLists();
  for (const SphereList& sphere : SphereLists) glDeleteLists(sphere.list, 1);
  platform::StopPeriodicTimer(FpsTimer);
  if (Quadric) gluDeleteQuadric(Quadric);
  FreeGlyphFont(HudFont);
}

void TWorld::LoadOne(const std::string& file, size_t index, uint8_t alpha_threshold, float progress) {
  LoadTextureFile("base/textures/" + file, Textures[index], alpha_threshold);
  LoadProgress = progress;
  Frame();
}

void TWorld::LoadTextures() {
  Textures.assign(slots::kSkyFirst, 0);
  for (int i = 0; i < 8; ++i) {
    // The glow picture (misc7) keeps every pixel; the others lose their darkest ones.
    LoadOne("misc" + std::to_string(i) + ".jpg", static_cast<size_t>(i), i == slots::kGlow ? 0 : 70,
            static_cast<float>(i + 1) / 8.0f * 20.0f);
  }
  for (int j = 0; j < 2; ++j) {
    LoadOne("cloud" + std::to_string(j) + ".jpg", slots::kCloudFirst + static_cast<size_t>(j), 10,
            20.0f + static_cast<float>(j + 1) / 2.0f * 20.0f);
  }
  const std::string set_path = platform::ResolvePath("base/textures/textures.ini");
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

void TWorld::RankSeats() const {
  const int32_t count = std::min<int32_t>(LastSeat + 1, static_cast<int32_t>(RankSeat.size()));
  for (int32_t i = 0; i < count; ++i) {
    RankSeat[i] = i;
    RankFrags[i] = Seats[static_cast<size_t>(i)] ? Seats[static_cast<size_t>(i)]->Rec.Frags : 0;
  }
  // Neighbours are exchanged only for strictly more frags, which is what keeps ties in seat order.
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (int32_t i = 0; i + 1 < count; ++i) {
      if (RankFrags[i + 1] > RankFrags[i]) {
        std::swap(RankFrags[i], RankFrags[i + 1]);
        std::swap(RankSeat[i], RankSeat[i + 1]);
        exchanged = true;
      }
    }
  }
}

void TWorld::DrawSphere(double radius, int slices, int stacks, bool textured) {
  for (const SphereList& sphere : SphereLists) {
    if (sphere.radius == radius && sphere.slices == slices && sphere.stacks == stacks && sphere.textured == textured) {
      glCallList(sphere.list);
      return;
    }
  }
  const GLuint list = glGenLists(1);
  if (list == 0) {
    gluQuadricTexture(Quadric, textured ? GL_TRUE : GL_FALSE);
    gluSphere(Quadric, radius, slices, stacks);
    gluQuadricTexture(Quadric, GL_FALSE);
    return;
  }
  gluQuadricTexture(Quadric, textured ? GL_TRUE : GL_FALSE);
  glNewList(list, GL_COMPILE_AND_EXECUTE);
  gluSphere(Quadric, radius, slices, stacks);
  glEndList();
  gluQuadricTexture(Quadric, GL_FALSE);
  SphereLists.push_back({radius, slices, stacks, textured, list});
}

void TWorld::DrawObject(const T3DObject& object) {
  object.Material.Apply();
  glPushName(static_cast<GLuint>(object.Number));
  const TColor4& c = object.Material.Diffuse.Color;
  glColor4f(c.r, c.g, c.b, c.a);
  GLuint list = 0;
  if (const auto cached = ObjectLists.find(&object); cached != ObjectLists.end()) {
    glCallList(cached->second);
  } else if ((list = glGenLists(1)) != 0) {
    glNewList(list, GL_COMPILE_AND_EXECUTE);
    object.DrawGeometry();
    glEndList();
    ObjectLists.emplace(&object, list);
  } else {
    object.DrawGeometry();
  }
  glPopName();
}

void TWorld::ForgetObjectLists() {
  for (const auto& entry : ObjectLists) glDeleteLists(entry.second, 1);
  ObjectLists.clear();
}

void FpsTick(void* world) {
  auto* w = static_cast<TWorld*>(world);
  w->Fps = w->FramesCounted.load();
  w->FramesCounted = 0;
}

void TWorld::SetStep(float dt) {
  Dt = dt;
  TickFraction += dt > 0.0f ? static_cast<double>(dt) : 0.0;
  const double whole = std::floor(TickFraction);
  TickFraction -= whole;
  Ticks = whole < 2e9 ? static_cast<int32_t>(whole) : 2000000000;
}

void TWorld::Frame() {
  // A game that is not in front gives the display back and steps aside; the loop brings it back.
  // The loading screen keeps going, so switching away while it loads does not interrupt it.
  if (!platform::IsForeground(MainWindow) && Mode != kModeLoading) {
    Suspended = 1;
    Sound->Pause();
    RestoreDisplayMode();
    platform::MinimizeWindow(MainWindow);
  }
  if (Suspended) return;

  // The step is measured against a smoothed stamp that trails the current frame by about one
  // frame interval; at 100 frames a second one tick (Dt = 1) is a hundredth of a second.
  const uint32_t now = platform::TimeGetTime();
  SetStep(static_cast<float>(static_cast<uint32_t>(now - FrameStamp - StartTime)) / 20.0f);
  PrevFrameStamp = FrameStamp;
  FrameStamp = static_cast<uint32_t>(PrevFrameStamp + (platform::TimeGetTime() - StartTime)) >> 1;

  // The sky changes every 12000 ticks of play, two minutes at any frame rate.
  if (!MatchStopped) {
    BackgroundClock += Ticks;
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
  DrawBackground();
  if (Mode == kModeGame) {
    GamePass();
  } else if (Mode == kModeMenu) {
    DrawMenu();
  } else if (Mode == kModeAbout) {
    DrawAbout();
  }
  ApplyVerticalSync(VSync != 0);
  PresentFrame(MainWindow);
  ProcessInput();
}

void TWorld::GamePass() {
  glEnable(GL_LIGHTING);
  for (auto& row : BotKeys) row.fill(0);
  NextBotLibrary = 0;
  // One key record per frame: a plug-in that leaves a byte alone passes on the previous bot
  // seat's value.
  TKeyRecord bot_keys{};
  for (int32_t s = 0; s <= LastSeat; ++s) {
    TPlayer* player = Seats[static_cast<size_t>(s)].get();
    if (!player) continue;
    player->Update();
    if (player->IsBot() && BotProcessAI) {
      BotProcessAI(&bot_keys);
      const int32_t slot = s - HumanCount;
      if (slot >= 0 && slot < static_cast<int32_t>(BotKeys.size())) {
        std::copy(std::begin(bot_keys.Keys), std::end(bot_keys.Keys), BotKeys[static_cast<size_t>(slot)].begin());
      }
    }
  }
  if (!MatchStopped) {
    if (Clouds.Count < (Graphics == platform::kGraphLow ? 2 : 7)) Clouds.AddCloud();
    Clouds.Move(Dt);
    if (TimeLeft > 0.0f) {
      TimeLeft -= Dt;
      if (TimeLeft <= 0.0f) {
        TimeLeft = 0.0f;
        EndMatch();
      }
    }
    PlaceBonus();
  }
  const GLuint cloud_pictures[2] = {TextureAt(slots::kCloudFirst), TextureAt(slots::kCloudFirst + 1)};
  Clouds.Draw(cloud_pictures);
  glEnable(GL_LIGHTING);
  DrawItems();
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
  return depth * std::tan(35.0f * 3.14159265f / 180.0f) * aspect;
}

void TWorld::DrawBackground() const {
  // Sky: one picture behind the whole plane. It was made for 4:3 and ends at the sides of a wider
  // screen, so there it stretches to the screen's width.
  const float sky_half = std::max(4.7f, ViewHalfWidthAt(5.0f));
  glTranslatef(-sky_half, 3.5f, -5.0f);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, TextureAt(slots::Sky(BackgroundIndex)));
  glColor3f(1.0f, 1.0f, 1.0f);
  glDisable(GL_LIGHTING);
  // The sky pictures are opaque, so blending would only copy them at the cost of reading the whole
  // window back: the picture is the same without it.
  glDisable(GL_BLEND);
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

  // Ground: a strip below the plane with its picture repeated 15 times.
  glLoadIdentity();
  glTranslatef(0.0f, -4.2f, -7.0f);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBindTexture(GL_TEXTURE_2D, TextureAt(slots::kGround));
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  // Wider than a wide screen shows it, the picture keeping its 15 repeats per 14 units.
  const float ground_half = std::max(7.0f, ViewHalfWidthAt(7.0f));
  const float s_left = (7.0f - ground_half) * 15.0f / 14.0f, s_right = (7.0f + ground_half) * 15.0f / 14.0f;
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

  // Ground lights: two rows of fourteen whose brightness runs in a wave along the rows.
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
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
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
  // width, so its columns shift slightly from one mode to another.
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
  for (int32_t j = 0; j <= LastSeat && j < static_cast<int32_t>(Seats.size()); ++j) {
    const TPlayer* player = Seats[static_cast<size_t>(j)].get();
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
    add(40, 100, kMatchText, screens::TimerText(TimeLeft));
    add(160, 100, kMatchText, screens::FragLimitText(MatchFragLimit));
    if (ShowPlaces) {
      for (int32_t k = 0; k <= LastSeat && k < 4; ++k) {
        const int32_t seat = RankSeat[static_cast<size_t>(k)];
        const TPlayer* ranked = seat >= 0 && seat < static_cast<int32_t>(Seats.size()) ? Seats[static_cast<size_t>(seat)].get() : nullptr;
        add(300, 300 + 30 * k, kMatchText, screens::PlaceText(k, seat_name(seat), ranked ? ranked->Rec.Frags : 0));
      }
    }
  }
  return fields;
}

void TWorld::DrawHud() const {
  EnterHudFrame();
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
            screens::MenuText(item.number, HumanCount, BotCount, Collisions != 0, Graphics));
  }
}

void TWorld::DrawAbout() const {
  glDisable(GL_LIGHTING);
  EnterTextFrame(1.0);
  glColor3ub(128, 200, 128);
  for (const screens::AboutLine& line : screens::AboutLines()) PrintAt(line.x, line.y, line.text);
}

void ResumeWorld(TWorld& world) {
  EnterFullscreenMode(world.Width, world.Height, world.Refresh);
  world.Suspended = 0;
  Sound->Resume();
  FrameStamp = platform::TimeGetTime() - StartTime;
}
