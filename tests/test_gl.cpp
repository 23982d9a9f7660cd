// test_gl.cpp: the game's render state, view, glyph text and number text against a real Mesa context.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "gl/opengl_ext.h"
#include "tests/support/gl_context.h"

namespace {

class GlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    context = std::make_unique<GlTestContext>(320, 240);
    font = CreateGlyphFont("Arial Narrow", 20, true);
    ASSERT_NE(font, nullptr);
    BuildGlyphLists(font, kBase);
  }
  static void TearDownTestSuite() {
    FreeGlyphFont(font);
    context.reset();
  }
  void SetUp() override {
    ApplyDefaultRenderState();
    ResizeView(context->width(), context->height(), 100.0);
    glClearColor(0, 0, 0, 1);
    ClearFrame();
  }

  // Prints text in white at window pixel (x, y) of a pixel-sized frame, as the HUD's text is.
  static void PrintAt(int x, int y, const std::string& text) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, context->width(), 0, context->height(), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    glRasterPos2i(x, y);
    PrintGlyphs(kBase, text, false);
  }
  static float RasterX() {
    GLfloat position[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    return position[0];
  }

  static constexpr uint32_t kBase = 1000;
  static inline std::unique_ptr<GlTestContext> context;
  static inline GlyphFont* font = nullptr;
};

TEST_F(GlTest, DefaultRenderStateEnablesTheSharedCapabilities) {
  for (GLenum cap : {GL_DEPTH_TEST, GL_LIGHTING, GL_LIGHT0, GL_TEXTURE_2D, GL_BLEND, GL_COLOR_MATERIAL}) {
    EXPECT_TRUE(glIsEnabled(cap)) << "capability 0x" << std::hex << cap;
  }
  GLint shade = 0, src = 0, dst = 0;
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(shade, GL_SMOOTH);
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(dst, GL_DST_ALPHA);
}

TEST_F(GlTest, ResizeViewSetsViewportAndPerspective) {
  struct Case {
    int width, height;
    double aspect;
  };
  for (const Case c : {Case{640, 480, 640.0 / 480.0}, Case{800, 600, 800.0 / 600.0}, Case{300, 0, 300.0}}) {
    glMatrixMode(GL_PROJECTION);  // ResizeView must leave the model-view matrix current whatever it finds
    ResizeView(c.width, c.height, 100.0);
    GLint viewport[4], mode = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], c.width);
    EXPECT_EQ(viewport[3], c.height == 0 ? 1 : c.height);
    EXPECT_EQ(mode, GL_MODELVIEW);

    GLdouble p[16], mv[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    const double f = 1.0 / std::tan(35.0 * M_PI / 180.0), n = 0.1, far = 100.0;
    EXPECT_NEAR(p[0], f / c.aspect, 1e-5) << c.width << "x" << c.height;
    EXPECT_NEAR(p[5], f, 1e-5);
    EXPECT_NEAR(p[10], (far + n) / (n - far), 1e-5);
    EXPECT_NEAR(p[11], -1.0, 1e-9);
    EXPECT_NEAR(p[14], 2 * far * n / (n - far), 1e-5);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(mv[i], i % 5 == 0 ? 1.0 : 0.0);
  }
}

TEST_F(GlTest, ClearFrameClearsColourAndDepthAndResetsTheModelView) {
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glTranslatef(1, 2, 3);
  ClearFrame();
  GLdouble mv[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  EXPECT_EQ(mv[12], 0.0);
  const auto pixels = context->ReadPixels();
  EXPECT_EQ(pixels[0], 0);
  EXPECT_EQ(pixels[2], 255);
  GLfloat depth = 0;
  glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_FLOAT_EQ(depth, 1.0f);
}

TEST_F(GlTest, TheFontIsLiberationSansNarrow) {
  // fontconfig falls back silently to another family when the font package is missing.
  EXPECT_EQ(GlyphFontFamily(font), "Liberation Sans Narrow");
}

TEST_F(GlTest, GlyphsDrawLatinAndCyrillicLettersAndAdvance) {
  struct Case {
    const char* name;
    std::string text;  // Windows-1251 bytes
  };
  const Case cases[] = {{"A", "A"}, {"W", "W"}, {"zhe", "\xC6"}, {"ya", "\xFF"}, {"yo", "\xA8"}, {"digit", "7"}};
  for (const Case& c : cases) {
    ClearFrame();
    PrintAt(40, 100, c.text);
    const float advance = RasterX() - 40.0f;
    const auto pixels = context->ReadPixels();
    // Lit rows and columns of the glyph: a letter at a 20-pixel em is some 9 to 20 pixels tall.
    int top = -1, bottom = INT_MAX, left = INT_MAX, right = -1;
    for (int y = 0; y < context->height(); ++y) {
      for (int x = 0; x < context->width(); ++x) {
        if (pixels[(static_cast<size_t>(y) * context->width() + x) * 4] > 128) {
          top = std::max(top, y);
          bottom = std::min(bottom, y);
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    ASSERT_GE(top, 0) << c.name << " drew nothing";
    EXPECT_GE(top - bottom + 1, 9) << c.name;
    EXPECT_LE(top - bottom + 1, 22) << c.name;
    EXPECT_GE(bottom, 95) << c.name << " hangs below the baseline";
    EXPECT_GE(left, 38) << c.name;
    EXPECT_GT(advance, 5.0f) << c.name;
    EXPECT_LE(right, 40 + static_cast<int>(advance) + 2) << c.name;
  }
}

TEST_F(GlTest, ALineOfLatinAndCyrillicText) {
  // "KaRaBuZ Фраги: 12 Жизни: 3" in Windows-1251, as a HUD line would read.
  PrintAt(10, 120, "KaRaBuZ \xD4\xF0\xE0\xE3\xE8: 12 \xC6\xE8\xE7\xED\xE8: 3");
  const float width = RasterX() - 10.0f;
  context->SaveScreenshot("glyphs-line");
  EXPECT_GT(width, 150.0f);
  EXPECT_LT(width, 300.0f);
  EXPECT_GT(GlTestContext::CountLit(context->ReadPixels(), 128), 300);
}

TEST_F(GlTest, CodesWithoutACharacterDrawNothing) {
  for (const char* text : {"\x01", "\x0D", "\x98", " "}) {
    ClearFrame();
    PrintAt(40, 100, text);
    EXPECT_EQ(GlTestContext::CountLit(context->ReadPixels()), 0) << int(static_cast<unsigned char>(text[0]));
  }
  ClearFrame();
  PrintAt(40, 100, "\x98");
  EXPECT_FLOAT_EQ(RasterX(), 40.0f);
}

TEST_F(GlTest, PrintGlyphsTexturingState) {
  // keep_texturing false: off while drawing and on afterwards, even with nothing to draw and even
  // when texturing was off before the call.
  glDisable(GL_TEXTURE_2D);
  PrintGlyphs(kBase, "", false);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  // keep_texturing true leaves texturing as it was.
  glDisable(GL_TEXTURE_2D);
  PrintGlyphs(kBase, "AB", true);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  glEnable(GL_TEXTURE_2D);
  PrintGlyphs(kBase, "AB", true);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  GLint list_base = 0;
  glGetIntegerv(GL_LIST_BASE, &list_base);
  EXPECT_EQ(list_base, static_cast<GLint>(kBase));
}

TEST_F(GlTest, PrintGlyphsWithTexturingOffIgnoresABoundTexture) {
  // A bound texture with nothing uploaded would make textured bitmaps invisible or wrong; the text
  // must show in its own colour.
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  PrintAt(40, 100, "HUD");
  EXPECT_GT(GlTestContext::CountLit(context->ReadPixels()), 40);
  glDeleteTextures(1, &texture);
}

TEST_F(GlTest, VerticalSyncFollowsTheSetting) {
  if (!HasSwapControl()) GTEST_SKIP() << "this driver does not let the program set the swap interval";
  ApplyVerticalSync(true);
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 1);
  ApplyVerticalSync(false);
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
}

TEST(IntToText, DecimalDigitsWithSign) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0"}, {-5, "-5"}, {42, "42"}, {-100, "-100"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (const auto& [value, expected] : cases) {
    std::string text = "junk";
    IntToText(value, text);
    EXPECT_EQ(text, expected);
  }
}

}  // namespace
