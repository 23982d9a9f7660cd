// review.cpp: renders each aircraft model with the game's own reader and drawing code, for review.
//
// One PNG per aircraft description: the top row is the full-detail model, the bottom row its
// low-detail model. The first two columns draw it as a match does, flying right and flying left:
// the aircraft frame, the body in a seat colour, environment-mapped with the glow texture and
// unlit, exhaust flames and propellers from the description. The others follow the settings
// program's preview: lit material colours, at rest and as it turns.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "assets/textures.h"
#include "assets/unit3ds.h"
#include "game/globals.h"
#include "gl/opengl_ext.h"
#include "platform/ini_file.h"
#include "platform/system.h"
#include "platform/window.h"
#include "tools/content/content.h"
#include "tools/content/image_io.h"

namespace content {

namespace {

constexpr int kPanel = 320;
// Nearer than the preview's 0.5, so that small parts can be judged.
constexpr float kDistance = 0.36f;
// Preview angles shown after the side view: a three-quarter view from the front, one from behind
// and below, and one from above.
constexpr float kPreviewAngles[] = {0.0f, 9.0f, 27.0f, 63.0f};
constexpr float kHeadings[] = {0.0f, 180.0f};
constexpr int kGameColumns = 2;
constexpr int kColumns = kGameColumns + 4;
// The game draws at 4.7 in front of the camera; nearer here, so the aircraft fills the panel.
constexpr float kGameDistance = 1.1f;
// A seat colour (packed: red in the low byte) that is none of the models' own body colours.
constexpr uint32_t kSeatColour = 0x30C040;
// The match sheet: each aircraft in the four colours a match gives its seats, flying right and
// left, over every sky picture, at about the size a 640x480 match shows it.
constexpr uint32_t kMatchSeatColours[] = {0x0000FF, 0x008000, 0xFF0000, 0x00FFFF};
constexpr int kMatchPanelWidth = 160;
constexpr int kMatchPanelHeight = 100;
constexpr float kMatchDistance = 0.9f;

struct Description {
  int count = 0;
  double values[10][7] = {};
  int flame_count = 0;
  float flames[10][5] = {};
};

float ReadReal(const platform::IniFile& ini, const char* section, const std::string& key) {
  return std::strtof(ini.ReadString(section, key, "0").c_str(), nullptr);
}

Description ReadDescription(const std::string& ini_path) {
  Description p;
  const platform::IniFile ini = platform::IniFile::Load(ini_path);
  p.count = std::clamp(ini.ReadInteger("Main", "NUB", 0), 0, 10);
  for (int i = 0; i < p.count; ++i) {
    for (int j = 0; j < 7; ++j) p.values[i][j] = ReadReal(ini, "BuHT", std::to_string(i + 1) + std::to_string(j + 1));
  }
  p.flame_count = std::clamp(ini.ReadInteger("Main", "NUF", 0), 0, 10);
  for (int i = 0; i < p.flame_count; ++i) {
    for (int j = 0; j < 5; ++j) p.flames[i][j] = ReadReal(ini, "Fire", std::to_string(i + 1) + std::to_string(j + 1));
  }
  return p;
}

GLuint glow_texture = 0;
std::vector<GLuint> sky_textures;

// The aircraft as a match draws it, with the flames' random drift replaced by its mean so the
// picture does not vary.
void DrawLikeGame(T3DModel& model, const Description& p, float heading) {
  glBindTexture(GL_TEXTURE_2D, 0);
  glRotatef(heading, 0, 0, 1);
  glRotatef(heading, 1, 0, 0);
  glRotatef(90, -1, 0, 0);
  glScalef(1.5f, 1.5f, 1.5f);
  const int body = p.count > 0 ? 1 : 0;
  if (p.flame_count > 0) {
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, glow_texture);
    glRotatef(90, 1, 0, 0);
    for (int f = 0; f < p.flame_count; ++f) {
      const float* v = p.flames[f];
      glPushMatrix();
      glTranslatef(v[0], v[1], v[2]);
      glScalef(0.1f, 0.1f, 0.1f);
      glScalef(v[3], v[3], v[3]);
      const float m = v[4];
      for (int k = 1; k <= static_cast<int>(std::nearbyint(m)); ++k) {
        glPushMatrix();
        glScalef(0.9f, 0.9f, 0.9f);
        glColor4f(1, 0.7f, 0, 1 - static_cast<float>(k - 1) / m);
        glRotatef(90, -1, 0, 0);
        glRotatef(heading, -1, 0, 0);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex3f(-0.5f, 0, -0.5f);
        glTexCoord2f(1, 0);
        glVertex3f(0.5f, 0, -0.5f);
        glTexCoord2f(1, 1);
        glVertex3f(0.5f, 0, 0.5f);
        glTexCoord2f(0, 1);
        glVertex3f(-0.5f, 0, 0.5f);
        glEnd();
        glPopMatrix();
        glTranslatef(-0.1f, 0, 0);
      }
      glPopMatrix();
    }
    glRotatef(90, -1, 0, 0);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  for (int i = body; i < model.ObjectCount(); ++i) {
    BeginEnvironmentMap(glow_texture);
    model.Objects[i]->Draw();
    EndEnvironmentMap();
  }
  for (int i = 0; i < p.count && model.ObjectCount() > 0; ++i) {
    const double* v = p.values[i];
    glPushMatrix();
    EnterPlacement(v);
    glRotatef(20, 1, 0, 0);
    BeginEnvironmentMap(glow_texture);
    model.Objects[0]->Draw();
    EndEnvironmentMap();
    glPopMatrix();
  }
}

// The preview's drawing: body objects in the turned frame, the first object at each placement.
void DrawLikePreview(const T3DModel& model, const Description& p) {
  const int first = p.count > 0 ? 1 : 0;
  for (int i = first; i < model.ObjectCount(); ++i) model.Objects[i]->Draw();
  if (p.count <= 0 || model.ObjectCount() == 0) return;
  for (int i = 0; i < p.count; ++i) {
    const double* v = p.values[i];
    glPushMatrix();
    EnterPlacement(v);
    model.Objects[0]->Draw();
    glPopMatrix();
  }
}

void RenderPanel(T3DModel& model, const Description& p, int column) {
  ApplyDefaultRenderState();
  ResizeView(kPanel, kPanel, kViewFar);
  const bool game = column < kGameColumns;
  if (game) {
    glClearColor(0.45f, 0.62f, 0.82f, 0.0f);
  } else {
    glClearColor(0.0f, 0.4f, 0.5f, 0.0f);
  }
  ClearFrame();
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glLoadIdentity();
  if (game) {
    const int body = p.count > 0 ? 1 : 0;
    const TColor4 saved = model.Objects[body]->Material.Diffuse.Color;
    model.Objects[body]->Material.Diffuse.SetRGB(kSeatColour);
    glTranslatef(0, 0, -kGameDistance);
    DrawLikeGame(model, p, kHeadings[column]);
    model.Objects[body]->Material.Diffuse.Color = saved;
  } else {
    // The settings program loads no texture: material colours only.
    glBindTexture(GL_TEXTURE_2D, 0);
    const float angle = kPreviewAngles[column - kGameColumns];
    glTranslatef(0, 0, -kDistance);
    glRotatef(5 * angle, 0, 1, 0);
    glRotatef(angle, 1, 0, 0);
    glRotatef(90, -1, 0, 0);
    DrawLikePreview(model, p);
  }
  glFinish();
}

// Copies the panel just drawn (width by height at the window's bottom left) into the sheet.
void CopyPanel(Image& sheet, int column, int row, int width = kPanel, int height = kPanel) {
  std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned char* from = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
      uint8_t* to = sheet.At(column * width + x, row * height + y);
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
  }
}

// One panel of the match sheet: the sky picture stretched over the panel, then the aircraft in a
// seat colour as a match draws it.
void RenderMatchPanel(T3DModel& model, const Description& p, GLuint sky, uint32_t colour, float heading) {
  ApplyDefaultRenderState();
  ResizeView(kMatchPanelWidth, kMatchPanelHeight, kViewFar);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  ClearFrame();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, 1, 0, 1, -1, 1);
  glBindTexture(GL_TEXTURE_2D, sky);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, 0);
  glTexCoord2f(1, 0);
  glVertex2f(1, 0);
  glTexCoord2f(1, 1);
  glVertex2f(1, 1);
  glTexCoord2f(0, 1);
  glVertex2f(0, 1);
  glEnd();
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glLoadIdentity();
  const int body = p.count > 0 ? 1 : 0;
  const TColor4 saved = model.Objects[body]->Material.Diffuse.Color;
  model.Objects[body]->Material.Diffuse.SetRGB(colour);
  glTranslatef(0, 0, -kMatchDistance);
  DrawLikeGame(model, p, heading);
  model.Objects[body]->Material.Diffuse.Color = saved;
  glFinish();
}

bool RenderMatchSheet(const std::string& model_file, const Description& p, const std::string& out) {
  T3DModel model;
  if (!model.LoadFromFile(model_file) || model.ObjectCount() < 2) {
    std::fprintf(stderr, "cannot read %s\n", model_file.c_str());
    return false;
  }
  const int columns = static_cast<int>(std::size(kMatchSeatColours) * std::size(kHeadings));
  const int rows = static_cast<int>(sky_textures.size());
  Image sheet(kMatchPanelWidth * columns, kMatchPanelHeight * rows);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const uint32_t colour = kMatchSeatColours[static_cast<size_t>(column) / std::size(kHeadings)];
      const float heading = kHeadings[static_cast<size_t>(column) % std::size(kHeadings)];
      RenderMatchPanel(model, p, sky_textures[static_cast<size_t>(row)], colour, heading);
      CopyPanel(sheet, column, row, kMatchPanelWidth, kMatchPanelHeight);
    }
  }
  if (!WritePng(out, sheet)) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return false;
  }
  return true;
}

// The rocket as a match draws it in flight, in a seat colour, turned about its own axis: seen from
// the side, then heading up and to the right.
bool RenderRocket(const std::filesystem::path& mesh, const std::string& review_dir) {
  T3DModel rocket;
  const std::string file = (mesh / "rocket.3ds").string();
  if (!rocket.LoadFromFile(file) || rocket.ObjectCount() < 2) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  rocket.Objects[0]->Material.Diffuse.SetRGB(kSeatColour);
  Image sheet(kPanel * 2, kPanel);
  const float headings[2] = {0.0f, 35.0f};
  for (int column = 0; column < 2; ++column) {
    ApplyDefaultRenderState();
    ResizeView(kPanel, kPanel, kViewFar);
    glClearColor(0.45f, 0.62f, 0.82f, 0.0f);
    ClearFrame();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, 0);
    glLoadIdentity();
    glTranslatef(0, 0, -0.3f);
    glRotatef(headings[column], 0, 0, 1);
    glRotatef(40.0f + 50.0f * static_cast<float>(column), 1, 0, 0);
    glColor4f(1, 1, 1, 1);
    rocket.Draw();
    glFinish();
    CopyPanel(sheet, column, 0);
  }
  const std::string out = (std::filesystem::path(review_dir) / "model_rocket.png").string();
  if (!WritePng(out, sheet)) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool RenderModelReviews(const std::string& base, const std::string& review_dir) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const std::filesystem::path mesh = std::filesystem::path(base) / "mesh";
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(mesh, error)) {
    if (entry.path().extension() == ".ini") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  if (error || names.empty()) {
    std::fprintf(stderr, "no model descriptions in %s\n", mesh.string().c_str());
    return false;
  }
  if (!platform::Init()) {
    std::fprintf(stderr, "cannot start the video system for the model reviews\n");
    return false;
  }
  platform::WindowDesc desc;
  desc.title = "model review";
  desc.width = kPanel;
  desc.height = kPanel;
  platform::Window* window = platform::CreateWindow(desc);
  if (!window) {
    platform::Shutdown();
    std::fprintf(stderr, "cannot open a window for the model reviews\n");
    return false;
  }
  CreateRenderContext(window);
  // The glow picture the game maps onto every aircraft, when the texture generator has made it.
  const std::string glow = (std::filesystem::path(base) / "textures" / "misc7.jpg").string();
  if (std::filesystem::exists(glow)) LoadTextureFile(glow, glow_texture, 0);
  for (int i = 0;; ++i) {
    const std::string sky = (std::filesystem::path(base) / "textures" / ("back" + std::to_string(i) + ".jpg")).string();
    if (!std::filesystem::exists(sky)) break;
    GLuint texture = 0;
    LoadTextureFile(sky, texture, 0);
    sky_textures.push_back(texture);
  }
  bool ok = true;
  for (const std::string& name : names) {
    const std::string ini_path = (mesh / (name + ".ini")).string();
    const Description placements = ReadDescription(ini_path);
    const std::string poor = platform::IniFile::Load(ini_path).ReadString("Main", "Poor", "Kestrix2");
    Image sheet(kPanel * kColumns, kPanel * 2);
    const std::string files[2] = {(mesh / (name + ".3ds")).string(), (mesh / (poor + ".3ds")).string()};
    for (int row = 0; row < 2; ++row) {
      T3DModel model;
      if (!model.LoadFromFile(files[row]) || model.ObjectCount() < 2) {
        std::fprintf(stderr, "cannot read %s\n", files[row].c_str());
        ok = false;
        continue;
      }
      for (int column = 0; column < kColumns; ++column) {
        RenderPanel(model, placements, column);
        CopyPanel(sheet, column, row);
      }
    }
    const std::string out = (std::filesystem::path(review_dir) / ("model_" + name + ".png")).string();
    if (!WritePng(out, sheet)) {
      std::fprintf(stderr, "cannot write %s\n", out.c_str());
      ok = false;
    }
    if (!sky_textures.empty()) {
      const std::string match_out = (std::filesystem::path(review_dir) / ("match_" + name + ".png")).string();
      ok = RenderMatchSheet(files[0], placements, match_out) && ok;
    }
  }
  if (ok) ok = RenderRocket(mesh, review_dir);
  if (glow_texture != 0) glDeleteTextures(1, &glow_texture);
  glow_texture = 0;
  if (!sky_textures.empty()) glDeleteTextures(static_cast<GLsizei>(sky_textures.size()), sky_textures.data());
  sky_textures.clear();
  ReleaseRenderContext();
  platform::DestroyWindow(window);
  platform::Shutdown();
  return ok;
}

}  // namespace content
