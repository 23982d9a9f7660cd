// test_model_draw.cpp: models drawn into a real Mesa context, judged by the pixels they leave.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <memory>

#include "assets/unit3ds.h"
#include "gl/opengl_ext.h"
#include "tests/support/gl_context.h"

namespace {

constexpr int kSize = 64;

// A square from x0 to x1 and y -1 to 1 in the plane z = 0, counter-clockwise toward the viewer,
// with normals from the reader's own builder.
T3DObject* AddSquare(T3DModel& model, float x0, float x1, uint32_t colour, float alpha) {
  T3DObject* object = model.AddObject();
  object->Vertices = {{x0, -1, 0}, {x1, -1, 0}, {x1, 1, 0}, {x0, 1, 0}};
  object->VertexCount = 4;
  object->Faces = {TFace{{0, 1, 2}}, TFace{{0, 2, 3}}};
  object->FaceCount = 2;
  object->BuildNormals();
  ByteColorWithAlpha(colour, object->Material.Diffuse.Color, alpha);
  return object;
}

class ModelDrawTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { context = std::make_unique<GlTestContext>(kSize, kSize); }
  static void TearDownTestSuite() { context.reset(); }

  void SetUp() override {
    ApplyDefaultRenderState();
    ResizeView(kSize, kSize, 100.0);
    glClearColor(0, 0, 0, 0);
    ClearFrame();
    glTranslatef(0, 0, -3);
  }

  // RGBA of window pixel (x, y), y counted from the bottom.
  static std::array<int, 4> Pixel(int x, int y) {
    const auto rgba = context->ReadPixels();
    const size_t at = (static_cast<size_t>(y) * kSize + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
  }

  static void ExpectRgb(const std::array<int, 4>& pixel, int r, int g, int b) {
    EXPECT_NEAR(pixel[0], r, 2);
    EXPECT_NEAR(pixel[1], g, 2);
    EXPECT_NEAR(pixel[2], b, 2);
  }

  static std::unique_ptr<GlTestContext> context;
};

std::unique_ptr<GlTestContext> ModelDrawTest::context;

TEST_F(ModelDrawTest, TheDiffuseColourShowsAndOverridesTheFilesAmbient) {
  T3DModel model;
  T3DObject* square = AddSquare(model, -1, 1, 0x0000FF, 1.0f);
  // Without colour material the green ambient would add a fifth of its green under the scene's
  // ambient light, and the white default colour would replace the red.
  square->Material.Ambient.Color = {0, 1, 0, 1};
  square->Draw();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ExpectRgb(Pixel(kSize / 2, kSize / 2), 255, 0, 0);
  ExpectRgb(Pixel(1, 1), 0, 0, 0);
}

TEST_F(ModelDrawTest, ApplySendsEveryColourAndTheShininess) {
  T3DModel model;
  T3DObject* square = AddSquare(model, -1, 1, 0x000000, 1.0f);
  TMaterial& m = square->Material;
  m.Specular.Color = {0.25f, 0.5f, 0.75f, 1};
  m.Emission.Color = {0.5f, 0, 0, 1};
  m.Shininess = 64;
  m.Apply();
  GLfloat got[4];
  glGetMaterialfv(GL_BACK, GL_SPECULAR, got);
  EXPECT_EQ(got[2], 0.75f);
  glGetMaterialfv(GL_FRONT, GL_EMISSION, got);
  EXPECT_EQ(got[0], 0.5f);
  glGetMaterialfv(GL_FRONT, GL_SHININESS, got);
  EXPECT_EQ(got[0], 64.0f);
}

TEST_F(ModelDrawTest, TheDiffuseAlphaBlendsAndSetRgbKeepsIt) {
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  T3DModel model;
  T3DObject* square = AddSquare(model, -1, 1, 0x0000FF, 0.5f);
  square->Draw();
  ExpectRgb(Pixel(kSize / 2, kSize / 2), 128, 0, 0);

  ClearFrame();
  glTranslatef(0, 0, -3);
  square->Material.Diffuse.SetRGB(0xFF0000);
  square->Draw();
  ExpectRgb(Pixel(kSize / 2, kSize / 2), 0, 0, 128);
}

TEST_F(ModelDrawTest, ModelDrawSkipsInvisibleObjectsAndEmptyOnes) {
  T3DModel model;
  AddSquare(model, -1.6f, -0.2f, 0x0000FF, 1.0f);
  T3DObject* right = AddSquare(model, 0.2f, 1.6f, 0x00FF00, 1.0f);
  model.AddObject();  // a light's empty object: an empty glBegin/glEnd block
  const int left_x = kSize / 4, right_x = kSize * 3 / 4, middle = kSize / 2;

  model.Draw();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  context->SaveScreenshot("model_draw_both");
  ExpectRgb(Pixel(left_x, middle), 255, 0, 0);
  ExpectRgb(Pixel(right_x, middle), 0, 255, 0);

  ClearFrame();
  glTranslatef(0, 0, -3);
  right->Visible = 0;
  model.Draw();
  context->SaveScreenshot("model_draw_right_hidden");
  ExpectRgb(Pixel(left_x, middle), 255, 0, 0);
  ExpectRgb(Pixel(right_x, middle), 0, 0, 0);

  ClearFrame();
  T3DModel empty;
  empty.Draw();
  EXPECT_EQ(GlTestContext::CountLit(context->ReadPixels()), 0);
}

TEST_F(ModelDrawTest, DrawTypesSendTheSameCornersAsLinesOrPoints) {
  struct Case {
    uint8_t type;
    uint32_t mode;
    bool fills;
  };
  const Case cases[] = {{0, GL_TRIANGLES, true}, {1, GL_LINES, false}, {2, GL_POINTS, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    ClearFrame();
    glTranslatef(0, 0, -3);
    T3DModel model;
    T3DObject* square = AddSquare(model, -1, 1, 0xFFFFFF, 1.0f);
    square->SetDrawType(c.type);
    EXPECT_EQ(square->PrimitiveMode, c.mode);
    square->Draw();
    const auto centre = Pixel(kSize / 2 + 3, kSize / 2 - 6);  // off the diagonal the lines draw
    EXPECT_EQ(centre[0] > 200, c.fills);
    EXPECT_GT(GlTestContext::CountLit(context->ReadPixels()), 0);
  }
  // Any other type is stored and leaves the mode as it was.
  T3DObject object;
  object.SetDrawType(1);
  object.SetDrawType(7);
  EXPECT_EQ(object.DrawType, 7);
  EXPECT_EQ(object.PrimitiveMode, static_cast<uint32_t>(GL_LINES));
}

TEST(ModelColours, SetRgbReplacesTheColourByDivisionAndKeepsAlpha) {
  TMaterialProperties diffuse(GL_FRONT_AND_BACK, GL_DIFFUSE);
  diffuse.Color = {0.3f, 0.3f, 0.3f, 0.5f};
  diffuse.SetRGB(0x00FF0000);
  EXPECT_EQ(diffuse.Color.r, 0.0f);
  EXPECT_EQ(diffuse.Color.g, 0.0f);
  EXPECT_EQ(diffuse.Color.b, 1.0f);
  EXPECT_EQ(diffuse.Color.a, 0.5f);
  diffuse.SetRGB(0xAB0003FF);  // the top byte is not a colour
  EXPECT_EQ(diffuse.Color.r, 1.0f);
  // 3 / 255, where the reader's colours multiply by the float nearest 1/255 and get 0x1.818184p-7.
  EXPECT_EQ(std::bit_cast<uint32_t>(diffuse.Color.g), std::bit_cast<uint32_t>(0x1.818182p-7f));
  EXPECT_EQ(diffuse.Color.b, 0.0f);
  EXPECT_EQ(diffuse.Color.a, 0.5f);

  TColor4 c;
  ByteColorWithAlpha(0x00808080, c, 0.25f);
  EXPECT_EQ(c.r, 128.0f / 255.0f);
  EXPECT_EQ(c.a, 0.25f);
}

}  // namespace
