// textures.cpp: the texture loader: whole-file reads, TGA and JPEG decoding, and the GL upload.
#include "assets/textures.h"


#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <csetjmp>
#include <cstdio>
#include <utility>

// jpeglib.h needs <cstdio> before it.
#include <jpeglib.h>
#include <jerror.h>

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"

namespace {

// The threshold of the last LoadTextureFile call; the JPEG reader keys alpha with it.
uint8_t AlphaThreshold = 0;

// --- Files -------------------------------------------------------------------------------------

// Every file the game opens is resolved without regard to case first.
platform::FileRead ReadTextureFile(const std::string& fileName, std::vector<uint8_t>& bytes) {
  return platform::ReadWholeFile(platform::ResolvePath(fileName), bytes);
}

void ShowLoaderMessage(const char* caption, std::string text) {
  platform::ShowMessageBox({caption, std::move(text), platform::MessageIcon::Error});
}

std::string Quoted(const std::string& fileName) { return "\"" + fileName + "\""; }

// --- JPEG --------------------------------------------------------------------------------------

// libjpeg's own error handler ends the process; this one jumps back to the decoder instead.
struct JpegErrorTrap {
  jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is a pointer to the trap
  std::jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrorTrap*>(cinfo->err)->jump, 1);
}

// libjpeg only warns about damaged entropy data or a file cut short, and fills the missing part
// with grey; a texture made of that would be shown as if it were fine, so these count as errors.
// Warnings about odd but harmless markers are ignored, and nothing is printed.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  switch (cinfo->err->msg_code) {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
      JpegErrorExit(cinfo);
    default:
      break;
  }
}

// A progressive file may hold any number of scans, each a pass over the whole image; real files
// have a dozen or so. Far more than that is a damaged or hostile file that would take minutes.
constexpr int kMaxJpegScans = 200;

void JpegCheckProgress(j_common_ptr cinfo) {
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans) JpegErrorExit(cinfo);
}

// Decodes to 8-bit RGB rows, top row first. Kept apart from the keying so that nothing with a
// destructor lives in the frame that setjmp returns to twice; the caller owns `rgb`.
bool DecodeJpegRgb(const uint8_t* data, size_t size, std::vector<uint8_t>& rgb, uint16_t& width,
                   uint16_t& height) {
  jpeg_decompress_struct cinfo;
  JpegErrorTrap trap;
  cinfo.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = JpegErrorExit;
  trap.manager.emit_message = JpegEmitMessage;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = JpegCheckProgress;
  if (setjmp(trap.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width > 0xFFFF || cinfo.image_height > 0xFFFF ||
      static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height > kMaxTexturePixels) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_RGB;  // greyscale files give three equal components
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  width = static_cast<uint16_t>(cinfo.output_width);
  height = static_cast<uint16_t>(cinfo.output_height);
  const size_t stride = static_cast<size_t>(width) * 3;
  rgb.assign(stride * height, 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  // Every row is in; whatever follows the image data (even a missing end marker) cannot change it,
  // so the decoder is dropped without reading on to the end.
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// --- TGA ---------------------------------------------------------------------------------------

constexpr size_t kTgaHeaderSize = 18;

// Writes one file pixel (blue, green, red[, alpha]) as red, green, blue[, alpha].
void PutTgaPixel(const uint8_t* from, uint8_t* to, size_t bytesPerPixel) {
  to[0] = from[2];
  to[1] = from[1];
  to[2] = from[0];
  if (bytesPerPixel == 4) to[3] = from[3];
}

// Expands run-length packets into `texels` (already sized and zeroed) until the image is full or
// the data ends. A packet is cut at the last pixel, and a packet whose pixels are not all there
// writes the whole ones it has.
void ExpandTgaPackets(const uint8_t* data, size_t size, size_t bytesPerPixel, std::vector<uint8_t>& texels) {
  const size_t pixels = texels.size() / bytesPerPixel;
  size_t written = 0;
  size_t at = 0;
  while (written < pixels && at < size) {
    const uint8_t header = data[at++];
    const bool run = header >= 128;
    const size_t announced = run ? header - 127u : header + 1u;
    const size_t count = std::min(announced, pixels - written);
    if (run) {
      if (size - at < bytesPerPixel) return;
      for (size_t i = 0; i < count; ++i) PutTgaPixel(data + at, &texels[(written + i) * bytesPerPixel], bytesPerPixel);
      at += bytesPerPixel;
      written += count;
    } else {
      const size_t whole = std::min(count, (size - at) / bytesPerPixel);
      for (size_t i = 0; i < whole; ++i) {
        PutTgaPixel(data + at, &texels[written * bytesPerPixel], bytesPerPixel);
        at += bytesPerPixel;
        ++written;
      }
      if (whole < count) return;
    }
  }
}

}  // namespace

// --- Decoders ----------------------------------------------------------------------------------

TgaError DecodeTga(const uint8_t* data, size_t size, DecodedImage& image) {
  image = DecodedImage{};
  if (size < kTgaHeaderSize) return TgaError::kShortData;
  const uint8_t colorMapType = data[1];
  const uint8_t imageType = data[2];
  const uint16_t width = static_cast<uint16_t>(data[12] | data[13] << 8);
  const uint16_t height = static_cast<uint16_t>(data[14] | data[15] << 8);
  const uint8_t depth = data[16];
  if (imageType != 2 && imageType != 10) return TgaError::kImageType;
  if (colorMapType != 0) return TgaError::kColorMap;
  if (depth != 24 && depth != 32) return TgaError::kPixelDepth;
  const size_t pixels = static_cast<size_t>(width) * height;
  if (pixels > kMaxTexturePixels) return TgaError::kShortData;

  const size_t bytesPerPixel = depth / 8;
  // The identification field's length (byte 0) is not skipped: pixel data is taken from offset 18,
  // as the game's files have never carried that field.
  const uint8_t* pixelData = data + kTgaHeaderSize;
  const size_t pixelDataSize = size - kTgaHeaderSize;
  std::vector<uint8_t> texels(pixels * bytesPerPixel, 0);
  if (imageType == 2) {
    if (pixelDataSize < texels.size()) return TgaError::kShortData;
    for (size_t i = 0; i < pixels; ++i) PutTgaPixel(pixelData + i * bytesPerPixel, &texels[i * bytesPerPixel], bytesPerPixel);
  } else {
    ExpandTgaPackets(pixelData, pixelDataSize, bytesPerPixel, texels);
  }
  image.width = width;
  image.height = height;
  image.format = depth == 32 ? GL_RGBA : GL_RGB;
  image.texels = std::move(texels);
  return TgaError::kNone;
}

bool DecodeJpeg(const uint8_t* data, size_t size, uint8_t alphaThreshold, DecodedImage& image) {
  image = DecodedImage{};
  std::vector<uint8_t> rgb;
  uint16_t width = 0;
  uint16_t height = 0;
  if (!DecodeJpegRgb(data, size, rgb, width, height)) return false;

  std::vector<uint8_t> texels(static_cast<size_t>(width) * height * 4);
  for (size_t y = 0; y < height; ++y) {
    // GL takes the bottom row first; the file holds the top row first.
    const uint8_t* from = &rgb[(height - 1 - y) * static_cast<size_t>(width) * 3];
    uint8_t* to = &texels[y * static_cast<size_t>(width) * 4];
    for (size_t x = 0; x < width; ++x, from += 3, to += 4) {
      const uint8_t key = std::max(from[0], from[2]);
      const bool opaque = key >= alphaThreshold;
      to[0] = from[0];
      to[1] = from[1];
      // A keyed-out texel keeps its colour with the key OR-ed into blue, as the game has always
      // built it; it shows only through linear filtering at the edges of opaque areas.
      to[2] = opaque ? from[2] : static_cast<uint8_t>(from[2] | key);
      to[3] = opaque ? 255 : 0;
    }
  }
  image.width = width;
  image.height = height;
  image.format = GL_RGBA;
  image.texels = std::move(texels);
  return true;
}

// --- What can show -----------------------------------------------------------------------------

namespace {

// The texture coordinates along one axis of `size` texels outside which no sample reaches a texel
// from first to last. A linear sample at coordinate c reads texels floor(c * size - 0.5) and the
// one after, so it reaches the first from (first - 0.5) / size and the last until
// (last + 1.5) / size; a texel more on each side covers the rounding of interpolated coordinates.
// The texture repeats: samples within half a texel of one edge read the texel at the other, so a
// run that holds an edge texel reaches the whole axis.
void ShowingSpan(int first, int last, int size, float& low, float& high) {
  low = 0.0f;
  high = 1.0f;
  if (first <= 0 || last >= size - 1) return;
  low = std::max(0.0f, (static_cast<float>(first) - 1.5f) / static_cast<float>(size));
  high = std::min(1.0f, (static_cast<float>(last) + 2.5f) / static_cast<float>(size));
}

// The first and last texel of the rows from `low` to `high` (rows beyond either end are the
// repeated ones across it), by one of the shape's tables.
void UnionOfRows(const std::vector<int16_t>& firsts, const std::vector<int16_t>& lasts, int low, int high,
                 int& first, int& last) {
  const int rows = static_cast<int>(firsts.size());
  first = INT32_MAX;
  last = -1;
  if (high - low + 1 >= rows) {
    low = 0;
    high = rows - 1;
  }
  for (int r = low; r <= high; ++r) {
    const auto row = static_cast<size_t>(((r % rows) + rows) % rows);
    if (firsts[row] > lasts[row]) continue;
    first = std::min(first, static_cast<int>(firsts[row]));
    last = std::max(last, static_cast<int>(lasts[row]));
  }
}

// What ShowingShape::Area gives for a blend; defined below.
TexCoordRect WorkOutArea(const ShowingShape& shape, PictureBlend blend);

}  // namespace

ShowingShape ShapeOf(const DecodedImage& image) {
  ShowingShape shape;
  // Without alpha, and beyond the tables' reach, the picture is taken to show everywhere.
  if (image.format != GL_RGBA || image.width == 0 || image.height == 0 || image.width > INT16_MAX) return shape;
  shape.width = image.width;
  shape.height = image.height;
  const auto rows = static_cast<size_t>(image.height);
  shape.alpha_first.assign(rows, static_cast<int16_t>(image.width));
  shape.alpha_last.assign(rows, -1);
  shape.colour_first.assign(rows, static_cast<int16_t>(image.width));
  shape.colour_last.assign(rows, -1);
  for (size_t y = 0; y < rows; ++y) {
    const uint8_t* row = &image.texels[y * image.width * 4];
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* t = row + static_cast<size_t>(x) * 4;
      const auto at = static_cast<int16_t>(x);
      if (t[3] != 0) {
        shape.alpha_first[y] = std::min(shape.alpha_first[y], at);
        shape.alpha_last[y] = at;
      }
      if (t[0] != 0 || t[1] != 0 || t[2] != 0) {
        shape.colour_first[y] = std::min(shape.colour_first[y], at);
        shape.colour_last[y] = at;
      }
    }
  }
  shape.areas = {WorkOutArea(shape, PictureBlend::kOver), WorkOutArea(shape, PictureBlend::kAdded)};
  return shape;
}

namespace {

TexCoordRect WorkOutArea(const ShowingShape& shape, PictureBlend blend) {
  TexCoordRect area;
  // All the rows at once give the columns.
  if (!shape.Across(blend, 0.0f, 1.0f, area.s0, area.s1)) return TexCoordRect{0.0f, 0.0f, 0.0f, 0.0f};
  const int height = shape.height;
  auto rows_with_any = [height](const std::vector<int16_t>& firsts, const std::vector<int16_t>& lasts, float& low,
                              float& high) {
    int first = height, last = -1;
    for (int r = 0; r < height; ++r) {
      if (firsts[static_cast<size_t>(r)] > lasts[static_cast<size_t>(r)]) continue;
      first = std::min(first, r);
      last = r;
    }
    ShowingSpan(first, last, height, low, high);
  };
  rows_with_any(shape.alpha_first, shape.alpha_last, area.t0, area.t1);
  if (blend == PictureBlend::kAdded) {
    // Added, a sample must read some alpha and some colour: both runs of rows bound it.
    float low = 0.0f, high = 1.0f;
    rows_with_any(shape.colour_first, shape.colour_last, low, high);
    area.t0 = std::max(area.t0, low);
    area.t1 = std::min(area.t1, high);
  }
  return area;
}

}  // namespace

bool ShowingShape::Across(PictureBlend blend, float t_low, float t_high, float& s_low, float& s_high) const {
  s_low = 0.0f;
  s_high = 1.0f;
  if (width == 0 || height == 0) return true;
  // The rows the samples read, and one more each side for the rounding of interpolation.
  const auto h = static_cast<float>(height);
  const int low = static_cast<int>(std::floor(std::min(t_low, t_high) * h - 0.5f)) - 1;
  const int high = static_cast<int>(std::floor(std::max(t_low, t_high) * h - 0.5f)) + 2;
  int first = 0, last = 0;
  UnionOfRows(alpha_first, alpha_last, low, high, first, last);
  if (blend == PictureBlend::kAdded) {
    int colour_first_seen = 0, colour_last_seen = 0;
    UnionOfRows(colour_first, colour_last, low, high, colour_first_seen, colour_last_seen);
    // Each bound is widened by the filter's reach before they are crossed.
    float a_low = 0.0f, a_high = 0.0f, c_low = 0.0f, c_high = 0.0f;
    if (last < 0 || colour_last_seen < 0) return false;
    ShowingSpan(first, last, width, a_low, a_high);
    ShowingSpan(colour_first_seen, colour_last_seen, width, c_low, c_high);
    s_low = std::max(a_low, c_low);
    s_high = std::min(a_high, c_high);
    return s_low < s_high;
  }
  if (last < 0) return false;
  ShowingSpan(first, last, width, s_low, s_high);
  return true;
}

// --- Loading and upload ------------------------------------------------------------------------

GLuint UploadTexture(uint16_t width, uint16_t height, uint16_t format, const uint8_t* pixels) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  // Texel rows are packed without gaps; GL's default would pad every RGB row to four bytes.
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  return name;
}

void LoadJpegTexture(const std::string& fileName, GLuint& texture, ShowingShape* showing) {
  std::vector<uint8_t> bytes;
  DecodedImage image;
  // A file that cannot be read and one whose data breaks off while decoding get the same message
  // as a bad header: to the player all three are one unusable picture.
  if (ReadTextureFile(fileName, bytes) != platform::FileRead::Ok ||
      !DecodeJpeg(bytes.data(), bytes.size(), AlphaThreshold, image)) {
    ShowLoaderMessage("BMP Unit", "Couldn't load JPG - " + Quoted(fileName));
    return;
  }
  texture = UploadTexture(image.width, image.height, image.format, image.texels.data());
  if (showing) *showing = ShapeOf(image);
}

void LoadTgaTexture(const std::string& fileName, GLuint& texture, ShowingShape* showing) {
  std::vector<uint8_t> bytes;
  const platform::FileRead status = ReadTextureFile(fileName, bytes);
  if (status == platform::FileRead::Missing) {
    ShowLoaderMessage("TGA Texture", "File not found  - " + fileName);
    return;
  }
  DecodedImage image;
  const TgaError error =
      status == platform::FileRead::Ok ? DecodeTga(bytes.data(), bytes.size(), image) : TgaError::kShortData;
  const char* ending = nullptr;
  switch (error) {
    case TgaError::kNone:
      texture = UploadTexture(image.width, image.height, image.format, image.texels.data());
      if (showing) *showing = ShapeOf(image);
      return;
    case TgaError::kImageType: ending = ". Only 24 and 32bit TGA supported."; break;
    case TgaError::kColorMap: ending = ". Colormapped TGA files not supported."; break;
    case TgaError::kPixelDepth: ending = ". Only 24 and 32 bit TGA files supported."; break;
    case TgaError::kShortData:
      ShowLoaderMessage("TGA File Error", "Couldn't read file " + Quoted(fileName) + ".");
      return;
  }
  ShowLoaderMessage("TGA File Error", "Couldn't load " + Quoted(fileName) + ending);
}

void LoadTextureFile(const std::string& fileName, GLuint& texture, uint8_t alphaThreshold, ShowingShape* showing) {
  AlphaThreshold = alphaThreshold;
  // Only the last four characters count: ".jpeg" and ".bmp" names load nothing, silently.
  if (platform::EndsWithIgnoringAsciiCase(fileName, ".jpg")) {
    LoadJpegTexture(fileName, texture, showing);
  } else if (platform::EndsWithIgnoringAsciiCase(fileName, ".tga")) {
    LoadTgaTexture(fileName, texture, showing);
  }
}
