// image_io.h: writing the generator's pictures: JPEG textures for the game, PNG sheets for review
// and the desktop icons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

// An 8-bit RGB picture, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3) {}
  uint8_t* At(int x, int y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Baseline JPEG, no chroma subsampling at quality 95 and above, so small keyed details survive.
// Deterministic: the same picture gives the same bytes. False when the file cannot be written.
bool WriteJpeg(const std::string& path, const Image& image, int quality = 92);
// PNG (8-bit RGB, zlib-compressed), for the review sheets.
bool WritePng(const std::string& path, const Image& image);
// PNG with alpha from 0xAARRGGBB pixels, row by row: the desktop icons.
bool WritePngArgb(const std::string& path, int width, int height, const uint32_t* argb);

}  // namespace content
