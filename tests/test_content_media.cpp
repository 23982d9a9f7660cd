// test_content_media.cpp: the generated textures and sounds, read back as the game reads them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/textures.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "tests/support/files.h"
#include "tests/support/gl_context.h"
#include "tests/support/message_capture.h"

namespace {

namespace fs = std::filesystem;

const std::string kBase = KX_BASE_DIR;

struct TextureFile {
  std::string name;
  uint8_t threshold;
};

int SkyCount() {
  return platform::IniFile::Load(kBase + "/textures/textures.ini").ReadInteger("Main", "Bg", 4);
}

// The texture set as the world loads it, with each file's alpha threshold.
std::vector<TextureFile> TextureSet() {
  std::vector<TextureFile> set;
  for (int i = 0; i < 8; ++i) set.push_back({"misc" + std::to_string(i), static_cast<uint8_t>(i == 7 ? 0 : 70)});
  for (int j = 0; j < 2; ++j) set.push_back({"cloud" + std::to_string(j), 10});
  for (int k = 0; k < SkyCount(); ++k) set.push_back({"back" + std::to_string(k), 0});
  for (int l = 0; l < 9; ++l) set.push_back({"gift" + std::to_string(l), 0});
  return set;
}

DecodedImage Decode(const std::string& name, uint8_t threshold) {
  std::vector<uint8_t> bytes;
  DecodedImage image;
  const std::string path = kBase + "/textures/" + name + ".jpg";
  EXPECT_EQ(platform::ReadWholeFile(path, bytes), platform::FileRead::Ok) << path;
  EXPECT_TRUE(DecodeJpeg(bytes.data(), bytes.size(), threshold, image)) << path;
  return image;
}

// Texel at fractions of the width and height (fy from the bottom row, as GL stores it).
const uint8_t* Texel(const DecodedImage& image, double fx, double fy) {
  const int x = std::min(image.width - 1, static_cast<int>(fx * image.width));
  const int y = std::min(image.height - 1, static_cast<int>(fy * image.height));
  return &image.texels[(static_cast<size_t>(y) * image.width + x) * 4];
}

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

class ContentTextures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { context = std::make_unique<GlTestContext>(32, 32); }
  static void TearDownTestSuite() { context.reset(); }
  static inline std::unique_ptr<GlTestContext> context;
};

TEST_F(ContentTextures, EveryFileOfTheSetLoadsSilentlyAtAPowerOfTwoSize) {
  for (const TextureFile& file : TextureSet()) {
    SCOPED_TRACE(file.name);
    MessageCapture capture;
    GLuint texture = 0;
    LoadTextureFile(kBase + "/textures/" + file.name + ".jpg", texture, file.threshold);
    EXPECT_NE(texture, 0u);
    EXPECT_TRUE(capture.boxes.empty());
    const DecodedImage image = Decode(file.name, file.threshold);
    EXPECT_TRUE(PowerOfTwo(image.width)) << image.width;
    EXPECT_TRUE(PowerOfTwo(image.height)) << image.height;
  }
}

TEST_F(ContentTextures, TextureIniCountsExactlyTheSkyPicturesPresent) {
  const int count = SkyCount();
  ASSERT_GE(count, 4) << "a sky for each mood";
  EXPECT_FALSE(fs::exists(kBase + "/textures/back" + std::to_string(count) + ".jpg"));
  // Every sky a mood of its own: no two share their average colour.
  std::vector<std::array<double, 3>> means;
  for (int k = 0; k < count; ++k) {
    const DecodedImage sky = Decode("back" + std::to_string(k), 0);
    std::array<double, 3> mean{};
    for (size_t i = 0; i < sky.texels.size(); i += 4)
      for (int c = 0; c < 3; ++c) mean[c] += sky.texels[i + c];
    for (double& m : mean) m /= sky.texels.size() / 4.0;
    for (const auto& other : means) {
      double distance = 0;
      for (int c = 0; c < 3; ++c) distance += std::abs(mean[c] - other[c]);
      EXPECT_GT(distance, 30.0) << "back" << k;
    }
    means.push_back(mean);
  }
}

// The sprites the game draws as free-standing shapes: after keying, nothing of their square may
// show at the border, while the middle must stay.
TEST_F(ContentTextures, KeyedSpritesHaveClearBordersAndSolidMiddles) {
  struct Case {
    const char* name;
    uint8_t threshold;
    bool solid_middle;
  };
  const Case cases[] = {{"misc1", 70, true}, {"misc2", 70, false}, {"misc5", 70, true},
                        {"misc6", 70, true}, {"cloud0", 10, true}, {"cloud1", 10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedImage image = Decode(c.name, c.threshold);
    int opaque_border = 0;
    for (int x = 0; x < image.width; ++x)
      for (int y : {0, image.height - 1}) opaque_border += image.texels[(static_cast<size_t>(y) * image.width + x) * 4 + 3] != 0;
    for (int y = 0; y < image.height; ++y)
      for (int x : {0, image.width - 1}) opaque_border += image.texels[(static_cast<size_t>(y) * image.width + x) * 4 + 3] != 0;
    EXPECT_EQ(opaque_border, 0);
    EXPECT_EQ(Texel(image, 0.5, 0.5)[3], c.solid_middle ? 255 : 0);
  }
  // The shock ring is a ring: solid on its rim, clear inside and out.
  const DecodedImage ring = Decode("misc2", 70);
  EXPECT_EQ(Texel(ring, 0.5 + 0.42, 0.5)[3], 255);
  EXPECT_EQ(Texel(ring, 0.5, 0.5 - 0.42)[3], 255);
  // The glow is never keyed (threshold 0) but is drawn adding light: black corners, bright middle.
  const DecodedImage glow = Decode("misc7", 0);
  EXPECT_LE(*std::max_element(Texel(glow, 0, 0), Texel(glow, 0, 0) + 3), 8);
  EXPECT_GE(Texel(glow, 0.5, 0.5)[0], 230);
}

// Mean difference between two columns of texels, colour only.
double ColumnDifference(const DecodedImage& image, int a, int b) {
  double sum = 0;
  for (int y = 0; y < image.height; ++y)
    for (int c = 0; c < 3; ++c)
      sum += std::abs(image.texels[(static_cast<size_t>(y) * image.width + a) * 4 + c] -
                      image.texels[(static_cast<size_t>(y) * image.width + b) * 4 + c]);
  return sum / image.height;
}

// The ground repeats 15 times along the strip, the fireball wraps round a sphere and the sword
// beam scrolls: their right edge must run on into their left edge like any two neighbours.
TEST_F(ContentTextures, RepeatedPicturesWrapWithoutASeam) {
  for (const char* name : {"misc0", "misc3", "misc4"}) {
    SCOPED_TRACE(name);
    const DecodedImage image = Decode(name, 70);
    double neighbours = 0;
    for (int x = 0; x + 1 < image.width; ++x) neighbours += ColumnDifference(image, x, x + 1);
    neighbours /= image.width - 1;
    EXPECT_LE(ColumnDifference(image, image.width - 1, 0), 2.0 * neighbours + 2.0);
  }
  // Under its threshold of 70 the ground keeps every texel: a hole would show the sky below it.
  const DecodedImage ground = Decode("misc0", 70);
  for (size_t i = 3; i < ground.texels.size(); i += 4) ASSERT_EQ(ground.texels[i], 255) << "texel " << i / 4;
}

struct Wav {
  SDL_AudioSpec audio{};
  std::vector<int16_t> samples;
  bool loaded = false;
};

Wav LoadWav(const std::string& name) {
  Wav wav;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV((kBase + "/sound/" + name).c_str(), &wav.audio, &buffer, &length) == nullptr) return wav;
  wav.loaded = true;
  wav.samples.resize(length / 2);
  std::copy(buffer, buffer + wav.samples.size() * 2, reinterpret_cast<Uint8*>(wav.samples.data()));
  SDL_FreeWAV(buffer);
  return wav;
}

// The engine loops: the fallback 1.wav, the ones the sound generator makes for the aircraft, and
// every one a model description names.
std::vector<std::string> EngineLoops() {
  std::vector<std::string> names = {"1.wav", "10.wav", "11.wav", "12.wav"};
  std::vector<fs::path> descriptions;
  for (const auto& entry : fs::directory_iterator(kBase + "/mesh"))
    if (entry.path().extension() == ".ini") descriptions.push_back(entry.path());
  std::sort(descriptions.begin(), descriptions.end());
  for (const fs::path& path : descriptions) {
    const std::string engine = platform::IniFile::Load(path.string()).ReadString("Sound", "Engine", "1.wav");
    if (std::find(names.begin(), names.end(), engine) == names.end()) names.push_back(engine);
  }
  return names;
}

TEST(ContentSounds, EveryWavOpensThroughSdlAsLoudUnclipped16BitMono) {
  std::vector<std::string> names;
  for (int n = 1; n <= 9; ++n) names.push_back(std::to_string(n) + ".wav");
  for (const std::string& engine : EngineLoops()) names.push_back(engine);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Wav wav = LoadWav(name);
    ASSERT_TRUE(wav.loaded) << SDL_GetError();
    EXPECT_EQ(wav.audio.format, AUDIO_S16LSB);
    EXPECT_EQ(wav.audio.freq, 44100);
    EXPECT_EQ(wav.audio.channels, 1);
    ASSERT_GT(wav.samples.size(), 2000u);
    int peak = 0;
    for (int16_t s : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_LT(peak, 32767) << "clipped";
    EXPECT_GT(peak, 8000) << "too quiet to hear over the engines";
  }
}

TEST(ContentSounds, OneShotsStartAndEndInSilence) {
  for (int n = 2; n <= 9; ++n) {
    SCOPED_TRACE(n);
    const Wav wav = LoadWav(std::to_string(n) + ".wav");
    ASSERT_TRUE(wav.loaded);
    EXPECT_LT(std::abs(wav.samples.front()), 200);
    EXPECT_LT(std::abs(wav.samples.back()), 200);
  }
}

// A loop whose last sample does not run on into its first clicks every time it restarts; the
// jump over the seam must be no larger than the steps inside the loop.
TEST(ContentSounds, EngineLoopsJoinWithoutAStep) {
  for (const std::string& name : EngineLoops()) {
    SCOPED_TRACE(name);
    const Wav wav = LoadWav(name);
    ASSERT_TRUE(wav.loaded);
    ASSERT_GE(wav.samples.size(), 22050u);
    std::vector<int> steps;
    for (size_t i = 0; i + 1 < wav.samples.size(); ++i) steps.push_back(std::abs(wav.samples[i + 1] - wav.samples[i]));
    std::sort(steps.begin(), steps.end());
    const int typical = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::abs(wav.samples.front() - wav.samples.back()), typical);
  }
}

std::vector<fs::path> FilesUnder(const fs::path& root) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root));
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ContentGenerator, TwoRunsWriteIdenticalPicturesAndSounds) {
  const fs::path first = test_files::MakeTempDir("kx_media_a"), second = test_files::MakeTempDir("kx_media_b");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  for (const fs::path& dir : {first, second})
    ASSERT_EQ(std::system(("'" KX_CONTENT "' '" + (dir / "base").string() + "' >/dev/null").c_str()), 0);
  for (const char* sub : {"textures", "sound"}) {
    SCOPED_TRACE(sub);
    const std::vector<fs::path> files = FilesUnder(first / "base" / sub);
    EXPECT_GT(files.size(), 10u);
    EXPECT_EQ(files, FilesUnder(second / "base" / sub));
    for (const fs::path& file : files)
      EXPECT_TRUE(test_files::ReadBytes(first / "base" / sub / file) == test_files::ReadBytes(second / "base" / sub / file))
          << file;
  }
  fs::remove_all(first);
  fs::remove_all(second);
}

}  // namespace
