// test_fill_savings.cpp: the ways the frame skips fill that would change no pixel, checked against
// drawing the same thing without them on Mesa: the showing area of a picture, and the scissor box
// that confines a quad to it.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "assets/textures.h"
#include "game/showing_scissor.h"
#include "gl/opengl_ext.h"
#include "tests/support/gl_context.h"

namespace {

// An RGBA picture, transparent but for the texels of a rectangle (inclusive bounds), whose colour
// is kept everywhere: a keyed-out texel keeps its colour, as the JPEG reader leaves it.
DecodedImage Picture(int width, int height, int x0, int y0, int x1, int y1) {
  DecodedImage image;
  image.width = static_cast<uint16_t>(width);
  image.height = static_cast<uint16_t>(height);
  image.format = GL_RGBA;
  image.texels.resize(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* t = &image.texels[(static_cast<size_t>(y) * width + x) * 4];
      t[0] = static_cast<uint8_t>(40 + 7 * x);
      t[1] = static_cast<uint8_t>(90 + 5 * y);
      t[2] = 200;
      t[3] = x >= x0 && x <= x1 && y >= y0 && y <= y1 ? 255 : 0;
    }
  }
  return image;
}

TEST(ShowingArea, ReachesEveryTexelALinearSampleCanRead) {
  struct Case {
    const char* name;
    DecodedImage image;
    TexCoordRect expected;
  } cases[] = {
      // A sample reaches texel 10 from (10 - 0.5) / 32 and texel 20 until (20 + 1.5) / 32; one
      // texel more each side.
      {"inner block", Picture(32, 16, 10, 4, 20, 8), {8.5f / 32, 2.5f / 16, 22.5f / 32, 10.5f / 16}},
      // Texels next to an edge are read across it from the other side, as the picture repeats.
      {"near the left edge", Picture(32, 16, 1, 4, 20, 8), {0.0f, 2.5f / 16, 1.0f, 10.5f / 16}},
      {"near the right edge", Picture(32, 16, 10, 4, 30, 8), {0.0f, 2.5f / 16, 1.0f, 10.5f / 16}},
      {"near the top edge", Picture(32, 16, 10, 4, 20, 14), {8.5f / 32, 0.0f, 22.5f / 32, 1.0f}},
      {"all of it", Picture(32, 16, 0, 0, 31, 15), {0.0f, 0.0f, 1.0f, 1.0f}},
      {"nothing", Picture(32, 16, 5, 5, 4, 4), {0.0f, 0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TexCoordRect area = ShowingArea(c.image);
    EXPECT_FLOAT_EQ(area.s0, c.expected.s0);
    EXPECT_FLOAT_EQ(area.t0, c.expected.t0);
    EXPECT_FLOAT_EQ(area.s1, c.expected.s1);
    EXPECT_FLOAT_EQ(area.t1, c.expected.t1);
  }
  DecodedImage rgb;
  rgb.width = 4;
  rgb.height = 4;
  rgb.format = GL_RGB;
  rgb.texels.assign(48, 0);
  EXPECT_TRUE(ShowingArea(rgb).Whole()) << "a picture without alpha shows everywhere";
}

// Quads in many poses, drawn once whole and once confined to their picture's showing area, over
// the same noisy background: the pictures must be the same to the bit, and the scissor must have
// saved fill.
TEST(ShowingScissor, LeavesEveryPixelAsDrawingTheWholeQuadDoes) {
  constexpr int kWidth = 320, kHeight = 240;
  GlTestContext gl(kWidth, kHeight);
  ApplyDefaultRenderState();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  ResizeView(kWidth, kHeight, 100.0);

  // A picture with its texels' colour everywhere but alpha only in a block off centre, so that a
  // quad drawn whole would blend visible colour wherever a sample read a keyed texel wrongly.
  const DecodedImage image = Picture(64, 32, 13, 6, 44, 21);
  const TexCoordRect area = ShowingArea(image);
  ASSERT_FALSE(area.Whole());
  const GLuint texture = UploadTexture(image.width, image.height, image.format, image.texels.data());

  std::vector<unsigned char> background(static_cast<size_t>(kWidth) * kHeight * 4);
  std::mt19937 random(7);
  for (auto& byte : background) byte = static_cast<unsigned char>(random() & 0xFF);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);

  GLuint query = 0;
  glGenQueries(1, &query);
  uint64_t whole_fragments = 0, confined_fragments = 0;
  int confined_draws = 0;
  for (int pose = 0; pose < 120; ++pose) {
    SCOPED_TRACE(pose);
    const bool additive = pose % 2 == 1;
    const QuadPlane plane = pose % 3 == 0 ? QuadPlane::kXZ : QuadPlane::kXY;
    // Near the game's plane, some partly off the screen, some reaching behind the eye.
    const float x = unit(random) * 8.0f - 4.0f, y = unit(random) * 6.0f - 3.0f, z = -1.0f - unit(random) * 8.0f;
    const float turn_x = unit(random) * 360.0f, turn_y = unit(random) * 360.0f, turn_z = unit(random) * 360.0f;
    const float size = 0.2f + unit(random) * (pose % 10 == 0 ? 30.0f : 4.0f);
    const float alpha = 0.3f + unit(random) * 0.7f;
    auto draw = [&](bool confine, uint64_t& fragments) {
      glLoadIdentity();
      glDisable(GL_BLEND);
      glWindowPos2i(0, 0);
      glDrawPixels(kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, background.data());
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, texture);
      glColor4f(1.0f, 0.9f, 0.8f, alpha);
      glTranslatef(x, y, z);
      glRotatef(turn_x, 1.0f, 0.0f, 0.0f);
      glRotatef(turn_y, 0.0f, 1.0f, 0.0f);
      glRotatef(turn_z, 0.0f, 0.0f, 1.0f);
      glScalef(size, size, size);
      const float a0 = -0.5f, b0 = -0.7f, a1 = 0.9f, b1 = 0.3f;
      auto corner = [plane](float a, float b) {
        if (plane == QuadPlane::kXY) {
          glVertex3f(a, b, 0.0f);
        } else {
          glVertex3f(a, 0.0f, b);
        }
      };
      GLboolean scissored = GL_FALSE;
      {
        std::optional<ShowingScissor> scissor;
        if (confine) scissor.emplace(area, plane, a0, b0, a1, b1);
        scissored = glIsEnabled(GL_SCISSOR_TEST);
        glBeginQuery(GL_SAMPLES_PASSED, query);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        corner(a0, b0);
        glTexCoord2f(1.0f, 0.0f);
        corner(a1, b0);
        glTexCoord2f(1.0f, 1.0f);
        corner(a1, b1);
        glTexCoord2f(0.0f, 1.0f);
        corner(a0, b1);
        glEnd();
        glEndQuery(GL_SAMPLES_PASSED);
      }
      EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the scissor outlived its draw";
      GLuint samples = 0;
      glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
      fragments += samples;
      if (scissored) ++confined_draws;
      return gl.ReadPixels();
    };
    const std::vector<unsigned char> whole = draw(false, whole_fragments);
    const std::vector<unsigned char> confined = draw(true, confined_fragments);
    int differing = 0;
    for (size_t i = 0; i < whole.size(); ++i) differing += whole[i] != confined[i];
    EXPECT_EQ(differing, 0);
  }
  glDeleteQueries(1, &query);
  glDeleteTextures(1, &texture);
  // The block is a quarter of the picture, but a turned quad's box on the screen holds more than its
  // block, and what the quads cover of the screen is left to chance: these poses save 29 %.
  EXPECT_GT(confined_draws, 60);
  EXPECT_LT(confined_fragments * 10, whole_fragments * 8)
      << confined_fragments << " fragments confined, " << whole_fragments << " whole";
}

}  // namespace
