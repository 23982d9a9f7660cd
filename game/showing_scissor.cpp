// showing_scissor.cpp: see showing_scissor.h.
#include "game/showing_scissor.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

ShowingScissor::ShowingScissor(const TexCoordRect& area, QuadPlane plane, float a0, float b0, float a1, float b1) {
  if (area.Whole()) return;
  GLfloat model_view[16] = {}, projection[16] = {};
  GLint viewport[4] = {};
  glGetFloatv(GL_MODELVIEW_MATRIX, model_view);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  float left = 1e30f, right = -1e30f, bottom = 1e30f, top = -1e30f;
  for (int corner = 0; corner < 4; ++corner) {
    const float s = (corner & 1) ? area.s1 : area.s0, t = (corner & 2) ? area.t1 : area.t0;
    const float a = a0 + (a1 - a0) * s, b = b0 + (b1 - b0) * t;
    const float local[4] = {a, plane == QuadPlane::kXY ? b : 0.0f, plane == QuadPlane::kXZ ? b : 0.0f, 1.0f};
    float eye[4], clip[4];
    for (int r = 0; r < 4; ++r) {
      eye[r] = 0.0f;
      for (int c = 0; c < 4; ++c) eye[r] += model_view[c * 4 + r] * local[c];
    }
    for (int r = 0; r < 4; ++r) {
      clip[r] = 0.0f;
      for (int c = 0; c < 4; ++c) clip[r] += projection[c * 4 + r] * eye[c];
    }
    // A corner at or behind the eye has no place on the screen; the quad is then left whole.
    if (!(clip[3] > 1e-4f)) return;
    const float x = static_cast<float>(viewport[0]) + (clip[0] / clip[3] + 1.0f) * 0.5f * static_cast<float>(viewport[2]);
    const float y = static_cast<float>(viewport[1]) + (clip[1] / clip[3] + 1.0f) * 0.5f * static_cast<float>(viewport[3]);
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::min(bottom, y);
    top = std::max(top, y);
  }
  // A pixel is filled when its centre lies inside the quad: a pixel beyond the box on every side
  // covers the difference between this arithmetic and the renderer's.
  const float limit = 1e6f;
  const auto x0 = static_cast<GLint>(std::floor(std::clamp(left, -limit, limit))) - 1;
  const auto y0 = static_cast<GLint>(std::floor(std::clamp(bottom, -limit, limit))) - 1;
  const auto x1 = static_cast<GLint>(std::ceil(std::clamp(right, -limit, limit))) + 1;
  const auto y1 = static_cast<GLint>(std::ceil(std::clamp(top, -limit, limit))) + 1;
  glEnable(GL_SCISSOR_TEST);
  glScissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
  on_ = true;
}

ShowingScissor::~ShowingScissor() {
  if (on_) glDisable(GL_SCISSOR_TEST);
}
