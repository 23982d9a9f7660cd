// textures.h: JPEG and TGA image files turned into OpenGL 2-D textures, with pure decoders.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A decoded image as it goes to GL: rows bottom row first (for TGA: in file order), each row left
// to right, no gaps between rows; GL_RGB texels are red, green, blue bytes, GL_RGBA texels add alpha.
struct DecodedImage {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t format = 0;  // GL_RGB or GL_RGBA
  std::vector<uint8_t> texels;
};

// The largest image the decoders accept, in pixels. A TGA or JPEG header can claim 65535 x 65535
// pixels from a few bytes of data; beyond this size the file is refused as unreadable rather than
// asking for gigabytes. It is far beyond any texture the game uses.
inline constexpr uint32_t kMaxTexturePixels = 4096u * 4096u;

// Why a TGA file was refused; each kind has its own message.
enum class TgaError {
  kNone,
  kImageType,   // neither uncompressed (2) nor run-length-encoded (10) true-colour
  kColorMap,    // a colour map is present
  kPixelDepth,  // neither 24 nor 32 bits per pixel
  kShortData,   // header or uncompressed pixel data cut short, or the image is too large
};

// Decodes a whole TGA file held in memory. Checks run in the order image type, colour map, depth.
// Rows keep their file order and the origin bit is ignored, so the usual bottom-up file shows
// upright; pixel data always starts at offset 18, whatever the identification field's length.
// Run-length data never writes past the last pixel; pixels the packets do not reach stay zero.
// On failure `image` is left empty.
TgaError DecodeTga(const uint8_t* data, size_t size, DecodedImage& image);

// Decodes a whole JPEG file held in memory to GL_RGBA texels, bottom row first. Alpha is 0 where
// the larger of red and blue is below alphaThreshold and 255 elsewhere (green takes no part), so a
// threshold of 0 keeps everything opaque. False for a file libjpeg cannot read, one whose data is
// corrupt or cut short, or one larger than kMaxTexturePixels; `image` is then left empty.
bool DecodeJpeg(const uint8_t* data, size_t size, uint8_t alphaThreshold, DecodedImage& image);

// A rectangle of texture coordinates.
struct TexCoordRect {
  float s0 = 0.0f, t0 = 0.0f, s1 = 1.0f, t1 = 1.0f;
  bool Whole() const { return s0 <= 0.0f && t0 <= 0.0f && s1 >= 1.0f && t1 >= 1.0f; }
  bool Empty() const { return s1 <= s0 || t1 <= t0; }
};

// How a picture is blended into the frame: over it, weighted by its alpha (source alpha, one minus
// source alpha), or added to it, weighted by its alpha (source alpha, one).
enum class PictureBlend { kOver, kAdded };

// Where a picture can show. A fragment textured from it with linear filtering reads the two texels
// around its sample across and the two up; it has alpha 0 unless one of them has alpha above 0,
// and no colour unless one of them has some. Blended over the frame, a fragment of alpha 0 leaves
// the pixel exactly as it was; added, so does one without colour. The shape is kept row by row
// (rows bottom first, as GL takes them): the first and last texel with alpha above 0 and with colour
// above 0, first > last where there is none. A shape of 0 x 0 is not known: it may show anywhere.
struct ShowingShape {
  int32_t width = 0, height = 0;
  std::vector<int16_t> alpha_first, alpha_last, colour_first, colour_last;
  // Area's answer for each blend, worked out once by ShapeOf: it is asked for every quad drawn.
  std::array<TexCoordRect, 2> areas{};

  // The texture coordinates outside which nothing can show; the whole square where the shape is
  // not known or reaches an edge (the picture repeats, so samples there read across it), an empty
  // rectangle where nothing shows at all.
  TexCoordRect Area(PictureBlend blend) const {
    return width == 0 || height == 0 ? TexCoordRect{} : areas[blend == PictureBlend::kAdded ? 1 : 0];
  }
  // The same along s, for the samples at t from t_low to t_high only; false when none of them
  // can show.
  bool Across(PictureBlend blend, float t_low, float t_high, float& s_low, float& s_high) const;
};
ShowingShape ShapeOf(const DecodedImage& image);

// Loads fileName into a new texture and stores its name in texture; on any failure texture keeps
// its value. The reader is chosen by the last four characters of the name, ignoring case: ".jpg"
// or ".tga". Any other name loads nothing and shows nothing. alphaThreshold applies to JPEG files.
// Failures are reported in a message box and the caller goes on.
// Where `showing` is given, it receives the loaded picture's shape (and is left alone on failure).
void LoadTextureFile(const std::string& fileName, GLuint& texture, uint8_t alphaThreshold,
                     ShowingShape* showing = nullptr);

// The two readers behind LoadTextureFile. The JPEG reader keys alpha with the threshold of the
// last LoadTextureFile call.
void LoadJpegTexture(const std::string& fileName, GLuint& texture, ShowingShape* showing = nullptr);
void LoadTgaTexture(const std::string& fileName, GLuint& texture, ShowingShape* showing = nullptr);

// Creates a texture from width x height texels of the given format (GL_RGB or GL_RGBA), linear
// filtering and no mipmaps, modulating the fragment colour, and returns its name; it stays bound.
GLuint UploadTexture(uint16_t width, uint16_t height, uint16_t format, const uint8_t* pixels);
