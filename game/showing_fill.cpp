// showing_fill.cpp: see showing_fill.h.
#include "game/showing_fill.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct ScreenPoint {
  float x, y, w;
};

// Model-view and projection as they stand, and the viewport: where a point lands in the window.
class Projection {
 public:
  Projection() {
    glGetFloatv(GL_MODELVIEW_MATRIX, model_view_);
    glGetFloatv(GL_PROJECTION_MATRIX, projection_);
    glGetIntegerv(GL_VIEWPORT, viewport_);
  }

  ScreenPoint At(const float (&p)[3]) const {
    float eye[4], clip[4];
    const float local[4] = {p[0], p[1], p[2], 1.0f};
    for (int r = 0; r < 4; ++r) {
      eye[r] = 0.0f;
      for (int c = 0; c < 4; ++c) eye[r] += model_view_[c * 4 + r] * local[c];
    }
    for (int r = 0; r < 4; ++r) {
      clip[r] = 0.0f;
      for (int c = 0; c < 4; ++c) clip[r] += projection_[c * 4 + r] * eye[c];
    }
    if (!(clip[3] > 1e-4f)) return {0.0f, 0.0f, clip[3]};
    return {static_cast<float>(viewport_[0]) + (clip[0] / clip[3] + 1.0f) * 0.5f * static_cast<float>(viewport_[2]),
            static_cast<float>(viewport_[1]) + (clip[1] / clip[3] + 1.0f) * 0.5f * static_cast<float>(viewport_[3]),
            clip[3]};
  }

 private:
  GLfloat model_view_[16] = {}, projection_[16] = {};
  GLint viewport_[4] = {};
};

void PointOf(const TexturedQuad& quad, float s, float t, float (&p)[3]) {
  for (int i = 0; i < 3; ++i) p[i] = quad.origin[i] + s * quad.s_step[i] + t * quad.t_step[i];
}

// Whole pixels: a pixel is filled when its centre lies inside the quad, and one more beyond the
// box on every side covers the difference between this arithmetic and the renderer's.
constexpr float kLimit = 1e6f;
// The screen area, in pixels, below which a quad's showing area is filled whole: setting a scissor
// box and changing it again costs the main thread more than such an area's fill.
constexpr float kSmallest = 64.0f * 64.0f;
GLint PixelBelow(float v) { return static_cast<GLint>(std::floor(std::clamp(v, -kLimit, kLimit))) - 1; }
GLint PixelAbove(float v) { return static_cast<GLint>(std::ceil(std::clamp(v, -kLimit, kLimit))) + 1; }

void Scissor(GLint x0, GLint y0, GLint x1, GLint y1) { glScissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)); }

}  // namespace

TexturedQuad TexturedQuad::InXY(float a0, float b0, float a1, float b1) {
  return {{a0, b0, 0.0f}, {a1 - a0, 0.0f, 0.0f}, {0.0f, b1 - b0, 0.0f}};
}

TexturedQuad TexturedQuad::InXZ(float a0, float b0, float a1, float b1) {
  return {{a0, 0.0f, b0}, {a1 - a0, 0.0f, 0.0f}, {0.0f, 0.0f, b1 - b0}};
}

void DrawShowing(const ShowingShape& shape, PictureBlend blend, const TexturedQuad& quad,
                 const std::function<void()>& draw) {
  // A shape that is not known may show anywhere; an empty one shows nowhere, but the quad is still
  // sent, as drawing it would send it.
  if (shape.width == 0 || shape.height == 0) {
    draw();
    return;
  }
  const TexCoordRect area = shape.Area(blend);
  const Projection projection;
  // The area's corners on the screen; a corner at or behind the eye has no place there.
  std::array<ScreenPoint, 4> corners{};
  for (int c = 0; c < 4; ++c) {
    float p[3];
    PointOf(quad, (c & 1) ? area.s1 : area.s0, (c & 2) ? area.t1 : area.t0, p);
    corners[static_cast<size_t>(c)] = projection.At(p);
    if (!(corners[static_cast<size_t>(c)].w > 1e-4f)) {
      draw();
      return;
    }
  }
  float left = kLimit, right = -kLimit, bottom = kLimit, top = -kLimit;
  for (const ScreenPoint& c : corners) {
    left = std::min(left, c.x);
    right = std::max(right, c.x);
    bottom = std::min(bottom, c.y);
    top = std::max(top, c.y);
  }
  // A small quad costs less to fill whole than to confine.
  if ((right - left) * (top - bottom) < kSmallest) {
    draw();
    return;
  }
  glEnable(GL_SCISSOR_TEST);

  // Square to the screen and at one depth, texture coordinates run straight along the screen's
  // axes: s along x and t along y, or the other way round.
  const ScreenPoint& c00 = corners[0];
  const ScreenPoint& c10 = corners[1];
  const ScreenPoint& c01 = corners[2];
  constexpr float kSquare = 1e-3f;
  const bool one_depth = std::fabs(c10.w - c00.w) <= 1e-6f * c00.w && std::fabs(c01.w - c00.w) <= 1e-6f * c00.w &&
                         std::fabs(corners[3].w - c00.w) <= 1e-6f * c00.w;
  const bool s_across = std::fabs(c10.y - c00.y) < kSquare && std::fabs(c01.x - c00.x) < kSquare;
  const bool s_up = std::fabs(c10.x - c00.x) < kSquare && std::fabs(c01.y - c00.y) < kSquare;
  const float ds = area.s1 - area.s0, dt = area.t1 - area.t0;
  if (!one_depth || !(s_across || s_up) || ds <= 0.0f || dt <= 0.0f) {
    if (area.Whole()) {
      glDisable(GL_SCISSOR_TEST);
    } else {
      Scissor(PixelBelow(left), PixelBelow(bottom), PixelAbove(right), PixelAbove(top));
    }
    draw();
    glDisable(GL_SCISSOR_TEST);
    return;
  }

  // Screen position along t's axis (v) and along s's axis (u), as straight functions of s and t.
  const float v00 = s_across ? c00.y : c00.x, dv_dt = ((s_across ? c01.y : c01.x) - v00) / dt;
  const float u00 = s_across ? c00.x : c00.y, du_ds = ((s_across ? c10.x : c10.y) - u00) / ds;
  const float v_low = s_across ? bottom : left, v_high = s_across ? top : right;
  const GLint first = PixelBelow(v_low), last = PixelAbove(v_high);
  // Bands of whole pixels that meet but never overlap. Each band sends the quad again, which costs
  // the main thread about as much as filling a few thousand pixels: bands are 64 pixels at least,
  // and six at most.
  const GLint band = std::max<GLint>(64, (last - first + 5) / 6);
  for (GLint from = first; from < last; from += band) {
    const GLint to = std::min(from + band, last);
    // The texture rows the band's pixel centres can sample, a pixel more each side.
    const float t_a = area.t0 + (static_cast<float>(from - 1) - v00) / dv_dt;
    const float t_b = area.t0 + (static_cast<float>(to + 1) - v00) / dv_dt;
    float s_low = 0.0f, s_high = 0.0f;
    if (!shape.Across(blend, std::min(t_a, t_b), std::max(t_a, t_b), s_low, s_high)) continue;
    s_low = std::max(s_low, area.s0);
    s_high = std::min(s_high, area.s1);
    if (s_high <= s_low) continue;
    const float u_a = u00 + (s_low - area.s0) * du_ds, u_b = u00 + (s_high - area.s0) * du_ds;
    const GLint across_from = PixelBelow(std::min(u_a, u_b)), across_to = PixelAbove(std::max(u_a, u_b));
    if (s_across) {
      Scissor(across_from, from, across_to, to);
    } else {
      Scissor(from, across_from, to, across_to);
    }
    draw();
  }
  glDisable(GL_SCISSOR_TEST);
}
