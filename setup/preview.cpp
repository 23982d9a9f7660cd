// preview.cpp: loading and drawing the preview model.
#include "setup/preview.h"

#include <GL/gl.h>

#include <algorithm>

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include "gl/opengl_ext.h"
#include "platform/ini_file.h"
#include "platform/paths.h"

namespace setup {

// Version 2.1 with the compatibility profile keeps the fixed-function calls paintGL uses
// (glRotatef, glPushMatrix, glLoadIdentity) available.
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
  // The cap keeps the loop inside table; a NUB of 12 reads 10 placements, and a negative NUB reads
  // none.
  if (p.count > kMaxPreviewPlacements) p.count = kMaxPreviewPlacements;
  for (int i = 0; i < p.count; ++i) {
    for (int j = 0; j < 7; ++j) {
      // The key is the 1-based placement number followed by the 1-based field number, so placement
      // 3's scale (field 7) is "37" and the tenth placement's keys run "101" to "107".
      const std::string key = std::to_string(i + 1) + std::to_string(j + 1);
      // The cast rounds each value to single precision before it is stored in the double table.
      p.table[i][j] = static_cast<float>(file.ReadFloat("BuHT", key, 0.0));
    }
  }
  return p;
}

TPreview::TPreview(QWidget* owner, std::string content)
    : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate), owner_(owner), content_(std::move(content)) {
  setFlags(Qt::Window | Qt::FramelessWindowHint);
  // Kept above its owner by the window manager, as a dialog is.
  if (owner_ != nullptr) {
    // winId() gives the owner a native window, so windowHandle() has one to return as the
    // transient parent.
    owner_->winId();
    setTransientParent(owner_->windowHandle());
  }
  setFormat(PreviewSurfaceFormat());
  setMinimumSize(QSize(kSize, kSize));
  setMaximumSize(QSize(kSize, kSize));
  resize(kSize, kSize);
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(0, 0, kSize, kSize), kCornerDiameter / 2.0, kCornerDiameter / 2.0);
  // The mask is a polygon approximating a rectangle with 15-pixel corner radii; pixels outside it
  // are not shown.
  setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}

TPreview::~TPreview() {
  // The lists belong to this widget's context, which goes with it.
  if (!isValid()) return;
  makeCurrent();
  lists_.Forget();
  doneCurrent();
}

void TPreview::LoadModel(const std::string& name) {
  angle_ = 0.0f;
  // The old model's objects, and so the lists made of them, go.
  if (isValid()) {
    makeCurrent();
    lists_.Forget();
    doneCurrent();
  }
  const std::string stem = content_ + "/mesh/" + name;
  model_.LoadFromFile(stem + ".3ds");
  placements_ = ReadPreviewPlacements(stem + ".ini");
}

namespace {

// `value` moved into [low, high - size] as far as it goes; low wins where the range is too short.
int Within(int value, int low, int high, int size) { return std::max(low, std::min(value, high - size)); }

}  // namespace

QPoint PreviewPosition(const QRect& owner, const QRect& screen, int size) {
  const int screen_right = screen.x() + screen.width(), screen_bottom = screen.y() + screen.height();
  // Example: owner (100, 100, 475x278), screen (0, 0, 1280x1024), size 200: beside_y = 100 + 139 -
  // 100 = 139, so the right-hand place is (575, 139), which fits and is returned.
  const int beside_y = Within(owner.y() + owner.height() / 2 - size / 2, screen.y(), screen_bottom, size);
  const int across_x = Within(owner.x() + owner.width() / 2 - size / 2, screen.x(), screen_right, size);
  const QPoint right(owner.x() + owner.width(), beside_y);
  const QPoint candidates[] = {right, QPoint(owner.x() - size, beside_y),
                               QPoint(across_x, owner.y() + owner.height()), QPoint(across_x, owner.y() - size)};
  for (const QPoint& p : candidates) {
    if (screen.contains(QRect(p, QSize(size, size)))) return p;
  }
  // Only x is moved onto the screen; beside_y already lies within it.
  return {Within(right.x(), screen.x(), screen_right, size), right.y()};
}

QPoint WindowPositionWithPreview(const QSize& frame, const QRect& screen, int size) {
  const int free_x = screen.width() - frame.width(), free_y = screen.height() - frame.height();
  // Example: screen 1280x1024 at (0, 0), frame 490x310: free_x = 790, so x = (790 - 200) / 2 = 295
  // and y = 357, and the preview then fits at x = 785.
  if (free_x >= size) return {screen.x() + (free_x - size) / 2, screen.y() + free_y / 2};
  if (free_y >= size) return {screen.x() + free_x / 2, screen.y() + (free_y - size) / 2};
  return {screen.x() + free_x / 2, screen.y() + free_y / 2};
}

void TPreview::PlaceBeside(const QRect& ownerFrame) {
  // The primary screen is used when there is no owner or the owner reports no screen.
  const QScreen* s = owner_ && owner_->screen() ? owner_->screen() : QGuiApplication::primaryScreen();
  if (s == nullptr) {
    // With no screen at all, the preview sits against the owner's right side, centred on it, with
    // no clamping.
    setPosition(ownerFrame.x() + ownerFrame.width(), ownerFrame.y() + ownerFrame.height() / 2 - kSize / 2);
    return;
  }
  setPosition(PreviewPosition(ownerFrame, s->availableGeometry(), kSize));
}

void TPreview::initializeGL() {
  ApplyDefaultRenderState();
  ResizeView(kSize, kSize, kViewFar);
}

void TPreview::resizeGL(int width, int height) { ResizeView(width, height, kViewFar); }

void TPreview::paintGL() {
  ClearFrame();
  // Takes effect from the next frame's clear, so the very first frame is black.
  glClearColor(0.0f, 0.4f, 0.5f, 0.0f);
  glDisable(GL_CULL_FACE);
  glLoadIdentity();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  // The fixed quarter turn about x, issued last, acts on the model first; the y spin runs five
  // times as fast as the x tilt.
  glTranslatef(0.0f, 0.0f, -0.5f);
  glRotatef(5.0f * angle_, 0.0f, 1.0f, 0.0f);
  glRotatef(angle_, 1.0f, 0.0f, 0.0f);
  glRotatef(90.0f, -1.0f, 0.0f, 0.0f);

  // With placements the first object (the propeller) is drawn only where they put it.
  const bool placed = placements_.count > 0;
  // With placements, object 0 is skipped here and drawn only at each placement below.
  for (int i = placed ? 1 : 0; i < model_.ObjectCount(); ++i) lists_.Draw(*model_.Objects[i]);
  if (placed && model_.ObjectCount() > 0) {
    for (int i = 0; i < placements_.count; ++i) {
      const PreviewPlacement& p = placements_.table[i];
      // Push and pop keep each placement's transform from carrying into the next.
      glPushMatrix();
      EnterPlacement(p.data());
      lists_.Draw(*model_.Objects[0]);
      glPopMatrix();
    }
  }
}

QImage TPreview::DrawStill() {
  makeCurrent();
  paintGL();
  // Read from the back buffer just drawn, before any swap.
  QImage still = grabFramebuffer();
  doneCurrent();
  return still;
}

void TPreview::Turn(float degrees) {
  angle_ += degrees;
  // A single subtraction: 350 plus 20 gives 370, stored as 10.
  if (angle_ > 360.0f) angle_ -= 360.0f;
}

}  // namespace setup
