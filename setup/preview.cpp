// preview.cpp: loading and drawing the preview model.
#include "setup/preview.h"

#include <GL/gl.h>

#include <QPainterPath>
#include <QRegion>

#include "gl/opengl_ext.h"
#include "platform/ini_file.h"
#include "platform/paths.h"

namespace setup {

QSurfaceFormat PreviewSurfaceFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setDepthBufferSize(16);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  return format;
}

PreviewPlacements ReadPreviewPlacements(const std::string& descriptionPath) {
  const platform::IniFile file = platform::IniFile::Load(platform::ResolvePath(descriptionPath));
  PreviewPlacements p;
  p.count = file.ReadInteger("Main", "NUB", 0);
  if (p.count > kMaxPreviewPlacements) p.count = kMaxPreviewPlacements;
  for (int i = 0; i < p.count; ++i) {
    for (int j = 0; j < 7; ++j) {
      const std::string key = std::to_string(i + 1) + std::to_string(j + 1);
      p.table[i][j] = static_cast<float>(file.ReadFloat("BuHT", key, 0.0));
    }
  }
  return p;
}

TPreview::TPreview(QWidget* owner) : QOpenGLWidget(owner, Qt::Window | Qt::FramelessWindowHint) {
  setFormat(PreviewSurfaceFormat());
  setFixedSize(kSize, kSize);
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(0, 0, kSize, kSize), kCornerDiameter / 2.0, kCornerDiameter / 2.0);
  setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}

void TPreview::LoadModel(const std::string& name) {
  angle_ = 0.0f;
  const std::string stem = "base/mesh/" + name;
  model_.LoadFromFile(stem + ".3ds");
  placements_ = ReadPreviewPlacements(stem + ".ini");
}

void TPreview::PlaceBeside(const QRect& ownerFrame) {
  move(ownerFrame.x() + ownerFrame.width(), ownerFrame.y() + ownerFrame.height() / 2 - kSize / 2);
}

void TPreview::initializeGL() {
  ApplyDefaultRenderState();
  ResizeView(kSize, kSize);
}

void TPreview::resizeGL(int width, int height) { ResizeView(width, height); }

void TPreview::paintGL() {
  ClearFrame();
  // Takes effect from the next frame's clear, so the very first frame is black.
  glClearColor(0.0f, 0.4f, 0.5f, 0.0f);
  glDisable(GL_CULL_FACE);
  glLoadIdentity();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  glTranslatef(0.0f, 0.0f, -0.5f);
  glRotatef(5.0f * angle_, 0.0f, 1.0f, 0.0f);
  glRotatef(angle_, 1.0f, 0.0f, 0.0f);
  glRotatef(90.0f, -1.0f, 0.0f, 0.0f);

  // With placements the first object (the propeller) is drawn only where they put it.
  const bool placed = placements_.count > 0;
  for (int i = placed ? 1 : 0; i < model_.ObjectCount(); ++i) model_.Objects[i]->Draw();
  if (placed && model_.ObjectCount() > 0) {
    for (int i = 0; i < placements_.count; ++i) {
      const PreviewPlacement& p = placements_.table[i];
      glPushMatrix();
      EnterPlacement(p.data());
      model_.Objects[0]->Draw();
      glPopMatrix();
    }
  }

  angle_ += 0.2f;
  if (angle_ > 360.0f) angle_ -= 360.0f;
}

}  // namespace setup
