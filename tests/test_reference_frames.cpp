// test_reference_frames.cpp: the pictures of the drawing benchmark's scenes, locked. Every scene
// (the ordinary and the busy match moment, graphics 0, 1 and 2, at 640x480, and at graphics 2 also
// at 1920x1080, where a part's place on the screen is worked out at another scale) is drawn on Mesa and
// compared with the frame stored under tests/golden/frames/, pixel by pixel. A change of how the
// game drives GL (state, batching, text) must leave them identical; a change of geometry states
// its tolerance in the table below. KX_WRITE_GOLDEN=1 rewrites the stored frames.
//
// The stored frames were drawn by the renderer named in tests/golden/frames/renderer.txt. Another
// renderer (another Mesa, another vector width) rounds differently, so there the test says it
// cannot judge and skips.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "arena/match_world.h"
#include "game/globals.h"
#include "game/world.h"
#include "tests/support/frame_capture.h"
#include "tests/support/match_scenes.h"
#include "tests/support/message_capture.h"

namespace {

struct Case {
  const char* name;
  bool busy;
  int graphics;
  int width, height;
  // How far the picture may be from the stored one: pixels that differ at all, and pixels where a
  // colour channel differs by more than kStrongDelta.
  int differing_pixels;
  int strong_pixels;
};

constexpr int kStrongDelta = 32;

// The stored frames show bonus balls of 40 segments; they now have 20 (match.cpp). That shifts
// their shading by a few levels and the edges of their pictures' stripes by up to a pixel, on the
// balls only: five in the ordinary scenes, ten in the busy ones, all lying on the ground in the
// rows from kBallRows down. Every pixel above those rows must stay identical.
constexpr int kBallRows = 440;
// The 1920x1080 frames were stored with the balls of 20 segments, and allow no difference at all.
const Case kCases[] = {
    {"ordinary_g0", false, 0, 640, 480, 3029, 75},   {"ordinary_g1", false, 1, 640, 480, 3029, 75},
    {"ordinary_g2", false, 2, 640, 480, 3029, 75},   {"busy_g0", true, 0, 640, 480, 5964, 166},
    {"busy_g1", true, 1, 640, 480, 5964, 166},       {"busy_g2", true, 2, 640, 480, 5964, 166},
    {"ordinary_g2_1080", false, 2, 1920, 1080, 0, 0}, {"busy_g2_1080", true, 2, 1920, 1080, 0, 0},
};

std::string Golden(const std::string& file) { return std::string(KX_GOLDEN_FRAMES) + "/" + file; }
bool Writing() { return std::getenv("KX_WRITE_GOLDEN") != nullptr; }

// RGB rows, top row first, as a binary PPM compressed with gzip.
std::string PpmHeader(const Case& c) {
  return "P6\n" + std::to_string(c.width) + " " + std::to_string(c.height) + "\n255\n";
}

bool WriteFrame(const std::string& path, const Case& c, const std::vector<unsigned char>& rgb) {
  gzFile out = gzopen(path.c_str(), "wb9");
  if (!out) return false;
  const std::string header = PpmHeader(c);
  bool ok = gzwrite(out, header.data(), static_cast<unsigned>(header.size())) == static_cast<int>(header.size());
  ok = ok && gzwrite(out, rgb.data(), static_cast<unsigned>(rgb.size())) == static_cast<int>(rgb.size());
  return gzclose(out) == Z_OK && ok;
}

bool ReadFrame(const std::string& path, const Case& c, std::vector<unsigned char>& rgb) {
  gzFile in = gzopen(path.c_str(), "rb");
  if (!in) return false;
  const std::string header = PpmHeader(c);
  std::string got(header.size(), '\0');
  rgb.assign(static_cast<size_t>(c.width) * c.height * 3, 0);
  bool ok = gzread(in, got.data(), static_cast<unsigned>(got.size())) == static_cast<int>(got.size()) && got == header;
  ok = ok && gzread(in, rgb.data(), static_cast<unsigned>(rgb.size())) == static_cast<int>(rgb.size());
  gzclose(in);
  return ok;
}

std::vector<unsigned char> DrawScene(const Case& c) {
  MatchWorld world;
  EXPECT_TRUE(world.Open("[Settings]\r\nCollisions=1\r\nGraph=2\r\n", KX_BASE_DIR, c.width, c.height)) << world.error;
  world.LoadTextures();
  World->Match.Graphics = c.graphics;
  world.StartMatch(4, 0, 7);
  if (c.busy) {
    match_scenes::Busy();
  } else {
    match_scenes::Ordinary();
  }
  World->Match.MatchStopped = 1;
  world.Frame(10);
  const std::vector<unsigned char> rgba = frame_capture::Read(c.width, c.height);
  frame_capture::Save((std::string("reference-") + c.name).c_str(), c.width, c.height);
  std::vector<unsigned char> rgb;
  rgb.reserve(static_cast<size_t>(c.width) * c.height * 3);
  for (int y = c.height - 1; y >= 0; --y) {
    for (int x = 0; x < c.width; ++x) {
      const unsigned char* p = &rgba[(static_cast<size_t>(y) * c.width + x) * 4];
      rgb.insert(rgb.end(), p, p + 3);
    }
  }
  return rgb;
}

std::string Renderer() {
  MatchWorld world;
  if (!world.Open("[Settings]\r\n", KX_BASE_DIR, 64, 64)) return "no context";
  const auto* name = glGetString(GL_RENDERER);
  const auto* version = glGetString(GL_VERSION);
  return std::string(name ? reinterpret_cast<const char*>(name) : "?") + " | " +
         (version ? reinterpret_cast<const char*>(version) : "?");
}

TEST(ReferenceFrames, EveryBenchmarkSceneDrawsAsStored) {
  FailOnAnyMessageBox();
  const std::string renderer = Renderer();
  if (Writing()) {
    std::ofstream(Golden("renderer.txt")) << renderer << "\n";
  } else {
    std::ifstream in(Golden("renderer.txt"));
    std::string stored;
    std::getline(in, stored);
    if (stored != renderer) GTEST_SKIP() << "the frames were drawn by \"" << stored << "\", this is \"" << renderer << "\"";
  }
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<unsigned char> drawn = DrawScene(c);
    const std::string path = Golden(std::string(c.name) + ".ppm.gz");
    if (Writing()) {
      ASSERT_TRUE(WriteFrame(path, c, drawn)) << path;
      continue;
    }
    std::vector<unsigned char> stored;
    ASSERT_TRUE(ReadFrame(path, c, stored)) << "cannot read " << path;
    int differing = 0, strong = 0, largest = 0, above_balls = 0;
    for (size_t i = 0; i < drawn.size(); i += 3) {
      int delta = 0;
      for (size_t k = 0; k < 3; ++k) delta = std::max(delta, std::abs(drawn[i + k] - stored[i + k]));
      if (delta > 0) ++differing;
      if (delta > 0 && i / 3 < static_cast<size_t>(kBallRows) * static_cast<size_t>(c.width) && c.height == 480) ++above_balls;
      if (delta > kStrongDelta) ++strong;
      largest = std::max(largest, delta);
    }
    EXPECT_LE(differing, c.differing_pixels) << strong << " by more than " << kStrongDelta << ", largest channel difference " << largest;
    EXPECT_EQ(above_balls, 0) << "pixels changed above the bonus balls";
    EXPECT_LE(strong, c.strong_pixels) << differing << " pixels differ, largest channel difference " << largest;
  }
}

}  // namespace
