// image_io.cpp: JPEG through libjpeg's compressor, PNG through zlib.
#include "tools/content/image_io.h"

#include <cstdio>

// jpeglib.h needs FILE declared before it.
#include <jpeglib.h>
#include <zlib.h>

namespace content {

// Size and colour space are set before jpeg_set_defaults, which reads the colour space to pick its
// defaults. Quality and sampling go after it, since it would reset them.
bool WriteJpeg(const std::string& path, const Image& image, int quality) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // The defaults sample the two chroma components at half resolution each way. Setting every
  // component to 1x1 keeps full colour detail at 95 and up.
  if (quality >= 95) {
    for (int i = 0; i < cinfo.num_components; ++i) {
      cinfo.comp_info[i].h_samp_factor = 1;
      cinfo.comp_info[i].v_samp_factor = 1;
    }
  }
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg's row type is non-const, but it only reads the row. One row goes in per call until
    // next_scanline reaches the height.
    JSAMPROW row = const_cast<uint8_t*>(image.At(0, static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(file) == 0;
}

namespace {

// Big-endian, as PNG stores every integer: 256 becomes 00 00 01 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The layout is length, type, data, CRC. The length counts the data only, and the CRC covers type
// and data, which is why start is taken after the length.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  PutU32(out, static_cast<uint32_t>(crc));
}

}  // namespace

namespace {

// One PNG of 8-bit samples, `channels` per pixel (3: RGB, 4: RGBA), rows `width * channels` long.
bool WritePngRows(const std::string& path, int width, int height, int channels, const uint8_t* samples) {
  const size_t row_bytes = static_cast<size_t>(width) * channels;
  // Each row starts with filter type 0 (none).
  std::vector<uint8_t> raw;
  // Each row costs one filter byte more: a 16-pixel RGBA icon gives 16 * 65 = 1040 bytes.
  raw.reserve(static_cast<size_t>(height) * (row_bytes + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const uint8_t* row = samples + static_cast<size_t>(y) * row_bytes;
    raw.insert(raw.end(), row, row + row_bytes);
  }
  // compressBound is the worst case, so compress2 cannot run short. It then sets packed_size to
  // the real length, and its zlib stream is what IDAT holds.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
  packed.resize(packed_size);

  // The fixed eight-byte PNG signature.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutU32(header, static_cast<uint32_t>(width));
  PutU32(header, static_cast<uint32_t>(height));
  // 8-bit, RGB (2) or RGBA (6), deflate, no filter choice, no interlace.
  const uint8_t colour_type = channels == 4 ? 6 : 2;
  header.insert(header.end(), {8, colour_type, 0, 0, 0});
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  // An empty IEND still carries a zero length and the CRC of its type.
  PutChunk(png, "IEND", {});
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // The file is closed even when the write came up short, and either failure gives false.
  return std::fclose(file) == 0 && written;
}

}  // namespace

bool WritePng(const std::string& path, const Image& image) {
  return WritePngRows(path, image.width, image.height, 3, image.rgb.data());
}

bool WritePngArgb(const std::string& path, int width, int height, const uint32_t* argb) {
  std::vector<uint8_t> rgba;
  rgba.reserve(static_cast<size_t>(width) * height * 4);
  // 0xAARRGGBB becomes R, G, B, A bytes: 0x80FF2010 gives FF 20 10 80.
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    const uint32_t p = argb[i];
    rgba.insert(rgba.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                             static_cast<uint8_t>(p >> 24)});
  }
  return WritePngRows(path, width, height, 4, rgba.data());
}

}  // namespace content
