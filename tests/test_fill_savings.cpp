// test_fill_savings.cpp: the ways the frame skips fill that would change no pixel, checked against
// drawing the same thing without them on Mesa: where a picture can show, and the scissor boxes that
// confine a quad to it.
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
#include "game/showing_fill.h"
#include "gl/opengl_ext.h"
#include "tests/support/gl_context.h"

namespace {

// An RGBA picture of width x height whose texel (x, y) has alpha where `alpha(x, y)` and colour
// where `colour(x, y)`; a keyed-out texel may keep its colour, as the JPEG reader leaves it.
template <class Alpha, class Colour>
DecodedImage Picture(int width, int height, Alpha alpha, Colour colour) {
  DecodedImage image;
  image.width = static_cast<uint16_t>(width);
  image.height = static_cast<uint16_t>(height);
  image.format = GL_RGBA;
  image.texels.resize(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* t = &image.texels[(static_cast<size_t>(y) * width + x) * 4];
      const bool coloured = colour(x, y);
      t[0] = coloured ? static_cast<uint8_t>(40 + 7 * x) : 0;
      t[1] = coloured ? static_cast<uint8_t>(90 + 5 * y) : 0;
      t[2] = coloured ? 200 : 0;
      t[3] = alpha(x, y) ? 255 : 0;
    }
  }
  return image;
}

auto Everywhere() {
  return [](int, int) { return true; };
}
auto Block(int x0, int y0, int x1, int y1) {
  return [=](int x, int y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
}
// Texels whose centres lie within `outer` of the picture's centre and beyond `inner`.
auto Ring(int width, int height, float inner, float outer) {
  return [=](int x, int y) {
    const float dx = static_cast<float>(x) + 0.5f - static_cast<float>(width) / 2.0f;
    const float dy = static_cast<float>(y) + 0.5f - static_cast<float>(height) / 2.0f;
    const float r = std::sqrt(dx * dx + dy * dy);
    return r <= outer && r > inner;
  };
}

// Alpha in a block only, colour everywhere: a cloud or a puff.
DecodedImage Picture(int width, int height, int x0, int y0, int x1, int y1) {
  return Picture(width, height, Block(x0, y0, x1, y1), Everywhere());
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
      // Next to an edge the reach stops at it; an edge texel is read across the edge too, from the
      // other side, as the picture repeats.
      {"next to the left edge", Picture(32, 16, 1, 4, 20, 8), {0.0f, 2.5f / 16, 22.5f / 32, 10.5f / 16}},
      {"at the left edge", Picture(32, 16, 0, 4, 20, 8), {0.0f, 2.5f / 16, 1.0f, 10.5f / 16}},
      {"at the right edge", Picture(32, 16, 10, 4, 31, 8), {0.0f, 2.5f / 16, 1.0f, 10.5f / 16}},
      {"at the top edge", Picture(32, 16, 10, 4, 20, 15), {8.5f / 32, 0.0f, 22.5f / 32, 1.0f}},
      {"all of it", Picture(32, 16, 0, 0, 31, 15), {0.0f, 0.0f, 1.0f, 1.0f}},
      {"nothing", Picture(32, 16, 5, 5, 4, 4), {0.0f, 0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TexCoordRect area = ShapeOf(c.image).Area(PictureBlend::kOver);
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
  EXPECT_TRUE(ShapeOf(rgb).Area(PictureBlend::kOver).Whole()) << "a picture without alpha shows everywhere";

  // Opaque, but black outside a block: over the frame it shows everywhere, added only at the block.
  const ShowingShape glow = ShapeOf(Picture(32, 16, Everywhere(), Block(10, 4, 20, 8)));
  EXPECT_TRUE(glow.Area(PictureBlend::kOver).Whole());
  const TexCoordRect added = glow.Area(PictureBlend::kAdded);
  EXPECT_FLOAT_EQ(added.s0, 8.5f / 32);
  EXPECT_FLOAT_EQ(added.t1, 10.5f / 16);
}

TEST(ShowingShape, NarrowsToTheRowsASampleReads) {
  // A disc of radius 12 texels in a 32 x 32 picture: its middle rows reach further across than
  // its top ones, and rows outside it show nothing.
  const ShowingShape disc = ShapeOf(Picture(32, 32, Ring(32, 32, -1.0f, 12.0f), Everywhere()));
  float middle_low = 0.0f, middle_high = 0.0f, top_low = 0.0f, top_high = 0.0f, none_low = 0.0f, none_high = 0.0f;
  ASSERT_TRUE(disc.Across(PictureBlend::kOver, 15.5f / 32, 16.5f / 32, middle_low, middle_high));
  ASSERT_TRUE(disc.Across(PictureBlend::kOver, 26.5f / 32, 27.5f / 32, top_low, top_high));
  EXPECT_LT(middle_low, top_low);
  EXPECT_GT(middle_high, top_high);
  // The middle rows reach texels 4 to 27, and a sample reads half a texel beyond them, and one more.
  EXPECT_FLOAT_EQ(middle_low, 2.5f / 32);
  EXPECT_FLOAT_EQ(middle_high, 29.5f / 32);
  EXPECT_FALSE(disc.Across(PictureBlend::kOver, 0.5f / 32, 0.6f / 32, none_low, none_high))
      << "rows 0 and 1, and the rows across the repeating edge, are empty";
}

// Quads in many poses, drawn once whole and once confined to where their pictures can show, over
// the same noisy background: the pictures must be the same to the bit, and the confining must have
// saved fill. Every fourth pose lies square to the screen, where the quad is drawn in bands.
TEST(DrawShowing, LeavesEveryPixelAsDrawingTheWholeQuadDoes) {
  constexpr int kWidth = 640, kHeight = 480;
  GlTestContext gl(kWidth, kHeight);
  ApplyDefaultRenderState();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  ResizeView(kWidth, kHeight, 100.0);

  // square_share: the most, in per cent, of a square quad's fragments that confining keeps; these
  // poses give a block 39 to 43, a disc 69, a disc to the edges 96 and a ring 79.
  struct Kind {
    const char* name;
    DecodedImage image;
    PictureBlend blend;
    int square_share;
  } kinds[] = {
      // Alpha in a block off centre, colour everywhere: a sample reading a keyed texel wrongly
      // would blend visible colour.
      {"block over", Picture(64, 32, 13, 6, 44, 21), PictureBlend::kOver, 50},
      {"block added", Picture(64, 32, 13, 6, 44, 21), PictureBlend::kAdded, 50},
      // Opaque and black outside a disc, as the glow; added.
      {"glow added", Picture(64, 64, Everywhere(), Ring(64, 64, -1.0f, 25.0f)), PictureBlend::kAdded, 80},
      // The same, the disc reaching the texels next to the edges, as the game's glow does: its box is
      // the whole picture, and only bands save anything.
      {"glow to the edges", Picture(64, 64, Everywhere(), Ring(64, 64, -1.0f, 31.0f)), PictureBlend::kAdded, 99},
      // A ring of alpha, as a blast's ring; over.
      {"ring over", Picture(64, 64, Ring(64, 64, 14.0f, 27.0f), Everywhere()), PictureBlend::kOver, 90},
  };

  std::vector<unsigned char> background(static_cast<size_t>(kWidth) * kHeight * 4);
  std::mt19937 random(7);
  for (auto& byte : background) byte = static_cast<unsigned char>(random() & 0xFF);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  GLuint query = 0;
  glGenQueries(1, &query);

  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const ShowingShape shape = ShapeOf(kind.image);
    const GLuint texture = UploadTexture(kind.image.width, kind.image.height, kind.image.format, kind.image.texels.data());
    // Fragments drawn whole and confined: in turned poses, square ones, and far larger than the screen.
    uint64_t whole_fragments[3] = {}, confined_fragments[3] = {};
    int banded_draws = 0;
    for (int pose = 0; pose < 120; ++pose) {
      SCOPED_TRACE(pose);
      const bool square = pose % 4 == 0;
      const bool in_xz = !square && pose % 3 == 0;
      // Near the game's plane, some partly off the screen, some reaching behind the eye.
      const float x = unit(random) * 8.0f - 4.0f, y = unit(random) * 6.0f - 3.0f, z = -1.0f - unit(random) * 8.0f;
      const float turn_x = square ? 0.0f : unit(random) * 360.0f, turn_y = square ? 0.0f : unit(random) * 360.0f;
      const float turn_z = square ? 90.0f * static_cast<float>(pose / 4 % 4) : unit(random) * 360.0f;
      const float size = 0.2f + unit(random) * (pose % 10 == 0 ? 30.0f : 4.0f);
      const float stretch = square ? 0.5f + unit(random) : 1.0f;
      const float alpha = 0.3f + unit(random) * 0.7f;
      const float a0 = -0.5f, b0 = -0.7f, a1 = 0.9f, b1 = 0.3f;
      const TexturedQuad quad = in_xz ? TexturedQuad::InXZ(a0, b0, a1, b1) : TexturedQuad::InXY(a0, b0, a1, b1);
      auto draw = [&](bool confine, uint64_t& fragments) {
        glLoadIdentity();
        glDisable(GL_BLEND);
        glWindowPos2i(0, 0);
        glDrawPixels(kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, background.data());
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, kind.blend == PictureBlend::kAdded ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glColor4f(1.0f, 0.9f, 0.8f, alpha);
        glTranslatef(x, y, z);
        glRotatef(turn_x, 1.0f, 0.0f, 0.0f);
        glRotatef(turn_y, 0.0f, 1.0f, 0.0f);
        glRotatef(turn_z, 0.0f, 0.0f, 1.0f);
        glScalef(size * stretch, size, size);
        int draws = 0;
        auto geometry = [&] {
          ++draws;
          glBeginQuery(GL_SAMPLES_PASSED, query);
          glBegin(GL_QUADS);
          for (int corner = 0; corner < 4; ++corner) {
            const float s = corner == 1 || corner == 2 ? 1.0f : 0.0f, t = corner >= 2 ? 1.0f : 0.0f;
            glTexCoord2f(s, t);
            glVertex3f(quad.origin[0] + s * quad.s_step[0] + t * quad.t_step[0],
                       quad.origin[1] + s * quad.s_step[1] + t * quad.t_step[1],
                       quad.origin[2] + s * quad.s_step[2] + t * quad.t_step[2]);
          }
          glEnd();
          glEndQuery(GL_SAMPLES_PASSED);
          GLuint samples = 0;
          glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
          fragments += samples;
        };
        if (confine) {
          DrawShowing(shape, kind.blend, quad, geometry);
        } else {
          geometry();
        }
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the scissor outlived its draw";
        if (draws > 1) ++banded_draws;
        return gl.ReadPixels();
      };
      const int bucket = pose % 10 == 0 ? 2 : square ? 1 : 0;
      const std::vector<unsigned char> whole = draw(false, whole_fragments[bucket]);
      const std::vector<unsigned char> confined = draw(true, confined_fragments[bucket]);
      int differing = 0;
      for (size_t i = 0; i < whole.size(); ++i) differing += whole[i] != confined[i];
      EXPECT_EQ(differing, 0);
    }
    glDeleteTextures(1, &texture);
    // A turned quad's box holds more than its picture's shape, and a glow's holds all of it; the
    // bands of a square quad follow the shape, a band at a time.
    EXPECT_GT(banded_draws, 15) << "square poses drawn in bands";
    EXPECT_LE(confined_fragments[0], whole_fragments[0]);
    EXPECT_LE(confined_fragments[2], whole_fragments[2]);
    EXPECT_LT(confined_fragments[1] * 100, whole_fragments[1] * static_cast<uint64_t>(kind.square_share))
        << confined_fragments[1] << " fragments confined, " << whole_fragments[1] << " whole";
  }
  glDeleteQueries(1, &query);
}

}  // namespace
