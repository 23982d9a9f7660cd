// review.cpp: renders each aircraft model with the game's own reader and drawing code, for review.
//
// One PNG per aircraft description: the top row is the full-detail model, the bottom row its
// low-detail model. The first column is the game's side view (the aircraft frame at heading 0, the
// body in a seat colour); the others follow the settings program's preview as it turns.
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/unit3ds.h"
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
constexpr float kPreviewAngles[] = {9.0f, 27.0f, 63.0f};
constexpr int kColumns = 4;
// A seat colour (packed: red in the low byte) that is none of the models' own body colours.
constexpr uint32_t kSeatColour = 0x30C040;

struct Placements {
  int count = 0;
  float values[10][7] = {};
};

Placements ReadPlacements(const std::string& ini_path) {
  Placements p;
  const platform::IniFile ini = platform::IniFile::Load(ini_path);
  p.count = std::clamp(ini.ReadInteger("Main", "NUB", 0), 0, 10);
  for (int i = 0; i < p.count; ++i) {
    for (int j = 0; j < 7; ++j) {
      const std::string key = std::to_string(i + 1) + std::to_string(j + 1);
      p.values[i][j] = std::strtof(ini.ReadString("BuHT", key, "0").c_str(), nullptr);
    }
  }
  return p;
}

// The preview's drawing: body objects in the turned frame, the first object at each placement.
void DrawLikePreview(const T3DModel& model, const Placements& p) {
  const int first = p.count > 0 ? 1 : 0;
  for (int i = first; i < model.ObjectCount(); ++i) model.Objects[i]->Draw();
  if (p.count <= 0 || model.ObjectCount() == 0) return;
  for (int i = 0; i < p.count; ++i) {
    const float* v = p.values[i];
    glPushMatrix();
    glRotatef(90, 1, 0, 0);
    glTranslatef(v[0], v[1], v[2]);
    glScalef(v[6], v[6], v[6]);
    glRotatef(v[3], 1, 0, 0);
    glRotatef(v[4], 0, 1, 0);
    glRotatef(v[5], 0, 0, 1);
    model.Objects[0]->Draw();
    glPopMatrix();
  }
}

void RenderPanel(T3DModel& model, const Placements& p, int column) {
  ApplyDefaultRenderState();
  ResizeView(kPanel, kPanel);
  glClearColor(0.0f, 0.4f, 0.5f, 0.0f);
  ClearFrame();
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glLoadIdentity();
  glTranslatef(0, 0, -kDistance);
  const int body = p.count > 0 ? 1 : 0;
  TColor4 saved;
  if (column == 0) {
    // The game's aircraft frame at heading 0, without its placement in the plane and its scale.
    if (model.ObjectCount() > body) {
      saved = model.Objects[body]->Material.Diffuse.Color;
      model.Objects[body]->Material.Diffuse.SetRGB(kSeatColour);
    }
    glRotatef(90, -1, 0, 0);
  } else {
    const float angle = kPreviewAngles[column - 1];
    glRotatef(5 * angle, 0, 1, 0);
    glRotatef(angle, 1, 0, 0);
    glRotatef(90, -1, 0, 0);
  }
  DrawLikePreview(model, p);
  if (column == 0 && model.ObjectCount() > body) model.Objects[body]->Material.Diffuse.Color = saved;
  glFinish();
}

void CopyPanel(Image& sheet, int column, int row) {
  std::vector<unsigned char> rgba(static_cast<size_t>(kPanel) * kPanel * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kPanel, kPanel, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (int y = 0; y < kPanel; ++y) {
    for (int x = 0; x < kPanel; ++x) {
      const unsigned char* from = &rgba[(static_cast<size_t>(kPanel - 1 - y) * kPanel + x) * 4];
      uint8_t* to = sheet.At(column * kPanel + x, row * kPanel + y);
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
  }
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
  bool ok = true;
  for (const std::string& name : names) {
    const std::string ini_path = (mesh / (name + ".ini")).string();
    const Placements placements = ReadPlacements(ini_path);
    const std::string poor = platform::IniFile::Load(ini_path).ReadString("Main", "Poor", "Kestrix2");
    Image sheet(kPanel * kColumns, kPanel * 2);
    const std::string files[2] = {(mesh / (name + ".3ds")).string(), (mesh / (poor + ".3ds")).string()};
    for (int row = 0; row < 2; ++row) {
      T3DModel model;
      if (!model.LoadFromFile(files[row])) {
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
  }
  ReleaseRenderContext();
  platform::DestroyWindow(window);
  platform::Shutdown();
  return ok;
}

}  // namespace content
