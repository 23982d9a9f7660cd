// test_textures.cpp: the JPEG and TGA decoders, the loader's messages, and uploads into real GL.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "assets/textures.h"
#include "platform/message_box.h"
#include "tests/support/message_capture.h"
#include "tests/support/files.h"
#include "tests/support/gl_context.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the characters into bytes, so a test file can be handed to the decoders as a byte pointer
// and a length.
Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Each int becomes one char, so values 0 to 255 go in as raw bytes, including zero, where a string
// literal would end.
std::string ByteString(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// A JPEG made by libjpeg's compressor at quality 100 without chroma subsampling, so each pixel
// comes back within a few levels of its colour. Rows are given top row first, as in the file.
std::string EncodeJpeg(int width, int height, int components, const Bytes& pixels) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  // With libjpeg's standard error manager, a failed compression ends the test process instead of
  // returning.
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // The memory destination allocates out and grows it as needed. size holds the byte count once
  // compression finishes, and the buffer is released with free after copying.
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  // jpeg_set_defaults picks its settings from in_color_space, so the colour space must be set
  // first.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  // The defaults sample the first component at twice the chroma rate. Forcing every factor to 1
  // keeps full chroma resolution, so single-pixel colours survive the round trip.
  for (int i = 0; i < cinfo.num_components; ++i) {
    cinfo.comp_info[i].h_samp_factor = 1;
    cinfo.comp_info[i].v_samp_factor = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // Row r begins r times width times components bytes in. The const_cast only meets libjpeg's
    // non-const row type.
    JSAMPROW row = const_cast<uint8_t*>(&pixels[cinfo.next_scanline * static_cast<size_t>(width) * components]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<char*>(out), size);
  std::free(out);
  return bytes;
}

// 4 x 2 picture, top row first. Against a threshold of 100: green never keys, blue does, and every
// key is at least 50 levels from the threshold so compression cannot move a pixel across it.
const Bytes kKeyedPicture = {
    30, 230, 20,   200, 30, 30,   20, 40, 210,  50, 30, 0,     // top
    250, 250, 250, 10, 10, 10,    160, 0, 160,  0, 220, 40,    // bottom
};

// A noisy 16 x 16 picture, so the file has entropy data worth damaging.
std::string NoisyJpeg() {
  Bytes pixels(16 * 16 * 3);
  // A fixed seed and a linear congruential step give the same noise on every run. The top byte is
  // taken because the low bits of such a generator repeat quickly.
  uint32_t seed = 12345;
  for (uint8_t& p : pixels) {
    seed = seed * 1103515245u + 12345u;
    p = static_cast<uint8_t>(seed >> 24);
  }
  return EncodeJpeg(16, 16, 3, pixels);
}

// Where the entropy-coded data of a single-scan JPEG begins: just past the start-of-scan segment.
size_t ScanDataOffset(const std::string& jpeg) {
  // Finds the first FF DA marker; the bound keeps its two length bytes inside the string. The
  // length is big-endian and counts itself but not the marker, so a marker at 100 with length 12
  // puts the data at 114. With no marker, the string's size is returned.
  for (size_t i = 0; i + 3 < jpeg.size(); ++i) {
    if (static_cast<uint8_t>(jpeg[i]) == 0xFF && static_cast<uint8_t>(jpeg[i + 1]) == 0xDA) {
      const size_t length = static_cast<uint8_t>(jpeg[i + 2]) << 8 | static_cast<uint8_t>(jpeg[i + 3]);
      return i + 2 + length;
    }
  }
  return jpeg.size();
}

std::string TgaFile(int imageType, int colorMapType, int width, int height, int depth,
                    const std::string& data, int idLength = 0, int descriptor = 0) {
  // The 18-byte header holds the identification length, colour map type and image type, then nine
  // zero bytes for the colour map and origin fields. Width and height follow as little-endian
  // 16-bit numbers, so 300 is written 0x2C 0x01, then depth and descriptor. No identification
  // bytes are added, whatever idLength says.
  std::string header = ByteString({idLength, colorMapType, imageType, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   width & 0xFF, width >> 8, height & 0xFF, height >> 8, depth, descriptor});
  return header + data;
}

// Captures message boxes instead of showing them, and gives each test its own directory.
class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_files::MakeTempDir("kx_textures");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
  }
  // Returns the full path of the written file, the form the loader's messages quote.
  std::string Write(const std::string& name, const std::string& bytes) const {
    test_files::WriteBytes(dir_ / name, bytes);
    return (dir_ / name).string();
  }
  // Builds a path without creating anything, for names that must be missing or that differ in case
  // from the file on disk.
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
  MessageCapture capture_;
  std::vector<platform::MessageBoxRequest>& boxes_ = capture_.boxes;
};

// --- JPEG ----------------------------------------------------------------------------------------

void ExpectTexel(const DecodedImage& image, size_t index, std::initializer_list<int> rgba, const char* what) {
  SCOPED_TRACE(what);
  ASSERT_LE((index + 1) * 4, image.texels.size());
  const int* expected = rgba.begin();
  // Colour may differ by up to 6 levels for JPEG loss. Alpha is decided by the decoder from the
  // key and must match exactly.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(image.texels[index * 4 + c], expected[c], 6) << "texel " << index << " component " << c;
  EXPECT_EQ(image.texels[index * 4 + 3], expected[3]) << "alpha of texel " << index;
}

TEST(JpegDecode, KeysAlphaOnTheLargerOfRedAndBlueAndPutsTheBottomRowFirst) {
  const std::string file = EncodeJpeg(4, 2, 3, kKeyedPicture);
  DecodedImage image;
  // Threshold 100, and the key is the larger of red and blue. White's key of 250 keeps it opaque,
  // and black's 10 makes it transparent. A keyed-out texel gets blue OR key, so 30,230,20 gets
  // blue 20|30 = 30 and 50,30,0 gets 0|50 = 50. Green never enters the key.
  ASSERT_TRUE(DecodeJpeg(ToBytes(file).data(), file.size(), 100, image));
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.format, GL_RGBA);
  // Four bytes per texel, RGBA, whatever the file's component count.
  ASSERT_EQ(image.texels.size(), 4u * 2 * 4);
  // First texels: the picture's bottom row.
  ExpectTexel(image, 0, {250, 250, 250, 255}, "bright");
  ExpectTexel(image, 1, {10, 10, 10, 0}, "dark");
  ExpectTexel(image, 2, {160, 0, 160, 255}, "key 160");
  ExpectTexel(image, 3, {0, 220, 40, 0}, "bright green does not key; blue takes the key 40|40");
  // Then the top row. A keyed-out texel has its key OR-ed into blue.
  ExpectTexel(image, 4, {30, 230, 20 | 30, 0}, "bright green, key 30");
  ExpectTexel(image, 5, {200, 30, 30, 255}, "red keys");
  ExpectTexel(image, 6, {20, 40, 210, 255}, "blue keys");
  ExpectTexel(image, 7, {50, 30, 50, 0}, "blue 0 becomes the key 50");

  // Decoding into the same image again: with threshold 0, every key here lies above it, so every
  // alpha is 255.
  ASSERT_TRUE(DecodeJpeg(ToBytes(file).data(), file.size(), 0, image));
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(image.texels[i * 4 + 3], 255) << "threshold 0 keeps texel " << i;
}

TEST(JpegDecode, GreyscaleGivesThreeEqualComponents) {
  // With one component, each texel's red, green and blue are the grey value. Keying ORs grey into
  // itself, so the three stay equal. Grey 40 falls under the threshold and 200 stays opaque.
  const std::string file = EncodeJpeg(2, 1, 1, {40, 200});
  DecodedImage image;
  ASSERT_TRUE(DecodeJpeg(ToBytes(file).data(), file.size(), 100, image));
  ASSERT_EQ(image.texels.size(), 2u * 4);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(image.texels[i * 4], image.texels[i * 4 + 1]);
    EXPECT_EQ(image.texels[i * 4], image.texels[i * 4 + 2]);
  }
  EXPECT_NEAR(image.texels[0], 40, 3);
  EXPECT_EQ(image.texels[3], 0);
  EXPECT_NEAR(image.texels[4], 200, 3);
  EXPECT_EQ(image.texels[7], 255);
}

// Every unusable JPEG, whether its header or its data is bad, gets one message and changes nothing.
TEST_F(LoaderTest, UnusableJpegsAreReportedAndLeaveTheTextureAlone) {
  const std::string good = NoisyJpeg();
  const size_t scan = ScanDataOffset(good);
  // Keeps at least 100 bytes of scan data, so each cut and the garbling fall inside it.
  ASSERT_LT(scan + 100, good.size());
  std::string garbled = good;
  // All-ones bits are never a Huffman code.
  for (size_t i = scan; i + 3 < garbled.size(); i += 2) {
    garbled[i] = static_cast<char>(0xFF);
    garbled[i + 1] = 0;
  }
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut_in_data.jpg", good.substr(0, scan + (good.size() - scan) / 2)},
      {"cut_before_data.jpg", good.substr(0, scan)},
      {"garbled_data.jpg", garbled},
      {"cut_in_header.jpg", good.substr(0, 30)},
      {"not_a_jpeg.jpg", "plain text, not a picture"},
      {"empty.jpg", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.bytes);
    DecodedImage image;
    // A failed decode must leave texels empty. The loader then keeps the caller's texture name 77
    // and raises exactly one Error box whose text quotes the full path.
    EXPECT_FALSE(DecodeJpeg(ToBytes(c.bytes).data(), c.bytes.size(), 70, image));
    EXPECT_TRUE(image.texels.empty());
    // Cleared for each case, so each count covers one load only.
    boxes_.clear();
    GLuint texture = 77;
    LoadTextureFile(path, texture, 70);
    EXPECT_EQ(texture, 77u);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "BMP Unit");
    EXPECT_EQ(boxes_[0].text, "Couldn't load JPG - \"" + path + "\"");
    EXPECT_EQ(boxes_[0].icon, platform::MessageIcon::Error);
  }
}

TEST(JpegDecode, RefusesPicturesLargerThanTheLimit) {
  // A plain grey picture one row over the limit; it would decode fine without it.
  const int width = 4096;
  // One row more than kMaxTexturePixels allows at this width, so width times height just exceeds
  // the limit. Threshold 0 keeps keying out of the test.
  const int height = static_cast<int>(kMaxTexturePixels / width) + 1;
  const std::string file = EncodeJpeg(width, height, 1, Bytes(static_cast<size_t>(width) * height, 128));
  DecodedImage image;
  EXPECT_FALSE(DecodeJpeg(ToBytes(file).data(), file.size(), 0, image));
  EXPECT_TRUE(image.texels.empty());
}

// --- TGA -----------------------------------------------------------------------------------------

TEST(TgaDecode, UncompressedRowsKeepFileOrderAndTurnToRgb) {
  // Rows as they lie in the file; the origin bit (0x20) and an identification length are ignored.
  const std::string rows24 = ByteString({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  const std::string rows32 = ByteString({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  const struct {
    const char* name;
    std::string file;
    uint16_t format;
    Bytes texels;
  } cases[] = {
      {"24 bit", TgaFile(2, 0, 2, 2, 24, rows24), GL_RGB, {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}},
      {"32 bit, top-left origin bit", TgaFile(2, 0, 2, 2, 32, rows32, 0, 0x28), GL_RGBA,
       {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16}},
      {"identification length 3, data still at 18", TgaFile(2, 0, 1, 1, 24, ByteString({1, 2, 3}), 3), GL_RGB,
       {3, 2, 1}},
      {"trailing bytes are ignored", TgaFile(2, 0, 1, 1, 24, ByteString({1, 2, 3, 99, 99})), GL_RGB, {3, 2, 1}},
      {"zero size", TgaFile(2, 0, 0, 5, 24, ""), GL_RGB, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage image;
    ASSERT_EQ(DecodeTga(ToBytes(c.file).data(), c.file.size(), image), TgaError::kNone);
    EXPECT_EQ(image.format, c.format);
    EXPECT_EQ(image.texels, c.texels);
  }
}

// In a packet header, the top bit marks a run, and the low seven bits plus one give the pixel
// count. So 0x80 is one pixel, 0xFF is 128, 0x85 is six, and raw header 0x03 is four pixels.
// Decoding stops at width pixels, and pixels the data does not reach stay zero.
TEST(TgaDecode, RunLengthPacketsStopAtTheLastPixelAndShortDataKeepsZeros) {
  const std::string red = ByteString({0, 0, 255});  // blue, green, red
  const std::string green = ByteString({0, 255, 0});
  // Packet headers are written as string literals; a zero header needs ByteString({0}).
  auto repeat = [](const Bytes& texel, size_t times) {
    Bytes out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), texel.begin(), texel.end());
    return out;
  };
  auto concat = [](Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Bytes R = {255, 0, 0}, G = {0, 255, 0}, Z = {0, 0, 0};
  const struct {
    const char* name;
    int width;
    int depth;
    std::string packets;
    Bytes texels;
  } cases[] = {
      {"run 0x80 writes one pixel", 2, 24, "\x80" + red + ByteString({0}) + green, concat(R, G)},
      {"run 0xFF writes 128", 130, 24, "\xFF" + red + "\x01" + green + green, concat(repeat(R, 128), repeat(G, 2))},
      {"run past the last pixel is cut", 3, 24, "\xFF" + red + "\x80" + green, repeat(R, 3)},
      {"raw packet past the last pixel is cut", 2, 24, "\x03" + red + green + red + green, concat(R, G)},
      {"raw packet with one and a half pixels", 3, 24, "\x02" + red + green.substr(0, 2), concat(R, repeat(Z, 2))},
      {"run without its pixel", 2, 24, "\x80" + red + "\x85" + red.substr(0, 2), concat(R, Z)},
      {"no packets at all", 2, 24, "", repeat(Z, 2)},
      {"32 bit run keeps alpha fourth", 2, 32, "\x81" + ByteString({10, 20, 30, 40}), {30, 20, 10, 40, 30, 20, 10, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Image type 10 is the run-length form. With a single row, width gives the pixel count.
    const std::string file = TgaFile(10, 0, c.width, 1, c.depth, c.packets);
    DecodedImage image;
    // Short run-length data is not an error here, unlike short uncompressed data in the next test.
    ASSERT_EQ(DecodeTga(ToBytes(file).data(), file.size(), image), TgaError::kNone);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.texels, c.texels);
  }
}

// Checks run in the order image type, colour map, depth. A file wrong in all three gets the type
// message, and one with a good type gets the colour-map message before the depth one. Only types 2
// and 10 pass. Data one byte short of 2x2x3, a 17-byte header and a 65535-square picture all give
// the read-failure text.
TEST_F(LoaderTest, RefusedTgaFilesShowTheirMessageAndLeaveTheTextureAlone) {
  const struct {
    const char* name;
    std::string bytes;
    const char* ending;  // after `Couldn't load "<name>"`; null for the read failure
  } cases[] = {
      {"type1.tga", TgaFile(1, 0, 1, 1, 24, "abc"), ". Only 24 and 32bit TGA supported."},
      {"type3.tga", TgaFile(3, 0, 1, 1, 24, "abc"), ". Only 24 and 32bit TGA supported."},
      {"type_checked_first.tga", TgaFile(9, 1, 1, 1, 16, "abc"), ". Only 24 and 32bit TGA supported."},
      {"colormap.tga", TgaFile(2, 1, 1, 1, 24, "abc"), ". Colormapped TGA files not supported."},
      {"colormap_before_depth.tga", TgaFile(10, 1, 1, 1, 16, "ab"), ". Colormapped TGA files not supported."},
      {"depth16.tga", TgaFile(2, 0, 1, 1, 16, "ab"), ". Only 24 and 32 bit TGA files supported."},
      {"depth8_rle.tga", TgaFile(10, 0, 1, 1, 8, "a"), ". Only 24 and 32 bit TGA files supported."},
      {"short_pixels.tga", TgaFile(2, 0, 2, 2, 24, std::string(11, 'x')), nullptr},
      {"short_header.tga", TgaFile(2, 0, 1, 1, 24, "abc").substr(0, 17), nullptr},
      {"too_large.tga", TgaFile(10, 0, 65535, 65535, 32, ""), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.bytes);
    boxes_.clear();
    GLuint texture = 77;
    LoadTextureFile(path, texture, 0);
    EXPECT_EQ(texture, 77u);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "TGA File Error");
    // Texts are compared byte for byte, so the two depth messages must keep their spacing exactly
    // as written.
    EXPECT_EQ(boxes_[0].text, c.ending ? "Couldn't load \"" + path + "\"" + c.ending
                                       : "Couldn't read file \"" + path + "\".");
  }
}

// With no file behind the names, the reader chosen shows in the message, or nothing happens.
TEST_F(LoaderTest, TheLastFourCharactersChooseTheReader) {
  const struct {
    const char* name;
    const char* caption;  // null: nothing is loaded and nothing shown
  } cases[] = {
      {"sky.jpg", "BMP Unit"}, {"SKY.JPG", "BMP Unit"}, {"sky.Tga", "TGA Texture"}, {"sky.TGA", "TGA Texture"},
      {"sky.jpeg", nullptr},   {"sky.bmp", nullptr},    {"jpg", nullptr},           {"", nullptr},
  };
  // The last four characters are compared ignoring case. .jpg and .tga each choose a reader, and
  // the missing file then raises one box captioned for it. .jpeg, .bmp and the three-character jpg
  // choose none and raise nothing. The texture name stays 5 either way.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.clear();
    GLuint texture = 5;
    // An empty name is passed as an empty string, not as the directory's path.
    LoadTextureFile(*c.name ? PathOf(c.name) : "", texture, 0);
    EXPECT_EQ(texture, 5u);
    if (!c.caption) {
      EXPECT_TRUE(boxes_.empty());
      continue;
    }
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, c.caption);
  }
  boxes_.clear();
  GLuint texture = 5;
  // The not-found text has two spaces before the dash, and the comparison needs both.
  LoadTextureFile(PathOf("missing.tga"), texture, 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "File not found  - " + PathOf("missing.tga"));
}

TEST_F(LoaderTest, ADirectoryNamedLikeATextureIsUnreadableNotMissing) {
  // A directory exists but cannot be read as a file, so it gets the read-failure text rather than
  // the not-found one.
  std::filesystem::create_directory(dir_ / "folder.tga");
  GLuint texture = 5;
  LoadTextureFile(PathOf("folder.tga"), texture, 0);
  EXPECT_EQ(texture, 5u);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Couldn't read file \"" + PathOf("folder.tga") + "\".");
}

// --- Upload in a real GL context -----------------------------------------------------------------

class UploadTest : public LoaderTest {
 protected:
  // One GL context serves the whole suite: it is created before the first test and destroyed after
  // the last through the static inline pointer.
  static void SetUpTestSuite() { context = std::make_unique<GlTestContext>(64, 64); }
  static void TearDownTestSuite() { context.reset(); }

  static GLint Level0(GLenum parameter) {
    // Starts at -1, so a query that writes nothing shows. It reads level 0 of whichever texture is
    // bound.
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, parameter, &value);
    return value;
  }
  static Bytes ReadBack(GLenum format, size_t size) {
    // Filled with 0xEE, so bytes GL does not write show. Pack alignment 1 reads rows without
    // padding, matching the packed rows they are compared with.
    Bytes texels(size, 0xEE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, texels.data());
    return texels;
  }

  static inline std::unique_ptr<GlTestContext> context;
};

TEST_F(UploadTest, UploadsPackedRowsAtTheirOwnSizeWithLinearFilters) {
  // Three RGB texels make a 9-byte row: GL's default unpacking would look for 12.
  const Bytes texels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  // Alignment 2 would pad each 9-byte row to 10, and REPLACE lets the check below see the
  // environment mode the upload sets.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  const GLuint name = UploadTexture(3, 2, GL_RGB, texels.data());
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_NE(name, 0u);
  GLint bound = 0, alignment = 0, mode = 0, mag = 0, min = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  // The new texture is left bound, which the level queries and the read-back below rely on.
  EXPECT_EQ(static_cast<GLuint>(bound), name);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 2) << "the caller's unpacking state is left as it was";
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  EXPECT_EQ(mode, GL_MODULATE);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
  EXPECT_EQ(mag, GL_LINEAR);
  EXPECT_EQ(min, GL_LINEAR);
  EXPECT_EQ(Level0(GL_TEXTURE_WIDTH), 3);
  EXPECT_EQ(Level0(GL_TEXTURE_HEIGHT), 2);
  EXPECT_EQ(Level0(GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
  // Getting the same 18 bytes back shows that rows were read 9 bytes apart despite alignment 2.
  EXPECT_EQ(ReadBack(GL_RGB, texels.size()), texels);
  // Restores GL's default alignment in the shared context for the tests that follow.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

TEST_F(UploadTest, LoadedFilesBecomeTexturesWhateverTheCaseOfTheirNames) {
  Write("Keyed.JPG", EncodeJpeg(4, 2, 3, kKeyedPicture));
  GLuint jpeg = 0;
  // The file is written as Keyed.JPG but loaded as keyed.jpg, and the loader still finds it.
  // keyed[7] is the alpha of the second texel, the dark one.
  LoadTextureFile(PathOf("keyed.jpg"), jpeg, 100);
  ASSERT_NE(jpeg, 0u);
  glBindTexture(GL_TEXTURE_2D, jpeg);
  EXPECT_EQ(Level0(GL_TEXTURE_WIDTH), 4);
  EXPECT_EQ(Level0(GL_TEXTURE_HEIGHT), 2);
  const Bytes keyed = ReadBack(GL_RGBA, 4 * 2 * 4);
  EXPECT_NEAR(keyed[0], 250, 6) << "the bottom row comes first";
  EXPECT_EQ(keyed[3], 255);
  EXPECT_EQ(keyed[7], 0) << "the dark texel is keyed out";

  Write("Flag.tga", TgaFile(2, 0, 1, 2, 32, ByteString({10, 20, 30, 40, 50, 60, 70, 80})));
  // Starting from the JPEG's name, the assertion shows that a new texture was made instead of the
  // old one being reused.
  GLuint tga = jpeg;
  LoadTextureFile(PathOf("FLAG.TGA"), tga, 0);
  ASSERT_NE(tga, jpeg);
  // With no bind here, the queries read the texture the loader left bound. The first row's
  // 10,20,30,40 comes back as 30,20,10,40, with rows in file order.
  EXPECT_EQ(Level0(GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
  EXPECT_EQ(ReadBack(GL_RGBA, 8), (Bytes{30, 20, 10, 40, 70, 60, 50, 80}));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
