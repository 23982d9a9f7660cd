// preview.h: the turning model beside the settings window, in a borderless rounded GL window.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <QImage>
#include <QOpenGLWindow>
#include <QPoint>
#include <QRect>
#include <QSurfaceFormat>

class QWidget;

#include "assets/object_lists.h"
#include "assets/unit3ds.h"

namespace setup {

// The context the preview asks for: a compatibility profile, so the models' immediate-mode drawing
// runs unchanged, with the programs' pixel format (8-bit colour, 16-bit depth, double buffered).
// Set it as the application's default before the first window exists, so the window's own
// compositing context and the preview's can share.
QSurfaceFormat PreviewSurfaceFormat();

// One placement of the model's first object: translation x, y, z; rotation about x, y and z in
// degrees; uniform scale.
using PreviewPlacement = std::array<double, 7>;

// The description files list at most this many placements; the rest are not read.
inline constexpr int kMaxPreviewPlacements = 10;

// The placements listed in a model description file: "NUB" of section "Main" (0 when absent),
// capped at kMaxPreviewPlacements, and under "BuHT" keys "11".."17", "21".."27", ... read as
// single-precision numbers (0 when absent or unreadable).
struct PreviewPlacements {
  int32_t count = 0;  // as read (capped); 0 or less means none
  std::array<PreviewPlacement, kMaxPreviewPlacements> table{};
};
PreviewPlacements ReadPreviewPlacements(const std::string& descriptionPath);

// Where the preview (a square of `size`) goes beside an owner window whose outer rectangle is
// `owner`, on a screen whose free area is `screen`: against the owner's right side, else its left,
// else below it, else above it, centred on the owner along that side and moved along it to stay on
// the screen; the first of these that lies wholly on the screen. Where none does (a screen too
// small for both), the right-hand place moved onto the screen.
QPoint PreviewPosition(const QRect& owner, const QRect& screen, int size);
// Where an owner window with outer size `frame` goes so that it and the preview are centred
// together: side by side where the screen is wide enough, one above the other where it is only
// tall enough, else the window alone centred.
QPoint WindowPositionWithPreview(const QSize& frame, const QRect& screen, int size);

class TPreview : public QOpenGLWindow {
 public:
  static constexpr int kSize = 200;
  // How far the preview's view reaches: farther than a match's, so no model is ever cut.
  static constexpr double kViewFar = 10000.0;
  static constexpr int kCornerDiameter = 30;
  // How fast the model turns, and how often the turning is drawn: a steady 50 frames a second.
  static constexpr float kDegreesPerSecond = 20.0f;
  static constexpr int kFrameMs = 20;

  // A borderless top-level window kept above `owner` (which may be null), its visible area a
  // rounded rectangle, showing models of the game's data in `content` (the folder holding mesh/).
  // It is a window of its own, drawn straight into its surface: a GL widget would be drawn into a
  // texture and composed into a window each frame, which costs more than the model.
  TPreview(QWidget* owner, std::string content);
  ~TPreview() override;

  // Reloads the model and its placements from <content>/mesh/<name>.3ds and .ini and turns the
  // model back to angle 0. A missing file leaves the model empty or
  // without placements; nothing is reported.
  void LoadModel(const std::string& name);
  // Beside the owner on its screen (PreviewPosition); `ownerFrame` is the owner's outer rectangle in
  // screen coordinates.
  void PlaceBeside(const QRect& ownerFrame);

  // Draws a frame at the current angle and returns it, without showing it or turning the model.
  // Needs the window to have drawn once (isValid).
  QImage DrawStill();
  // Turns the model on by `degrees` (never past 360); the next paint shows it.
  void Turn(float degrees);
  float Angle() const { return angle_; }
  const T3DModel& Model() const { return model_; }
  const PreviewPlacements& Placements() const { return placements_; }

 protected:
  void initializeGL() override;
  void resizeGL(int width, int height) override;
  // One frame: the model turned by the current angle, its first object at every placement; then
  // the angle moves on by 0.2 degrees.
  void paintGL() override;

 private:
  QWidget* owner_;
  std::string content_;
  T3DModel model_;
  TObjectLists lists_;
  PreviewPlacements placements_;
  float angle_ = 0.0f;
};

}  // namespace setup
