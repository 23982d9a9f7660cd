// fuzz_jpeg.cpp: the JPEG decoder, with its brightness key, on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "assets/textures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  DecodedImage image;
  // The first byte picks the alpha threshold, so keying is explored too.
  if (DecodeJpeg(data + 1, size - 1, data[0], image)) {
    if (image.texels.size() != size_t{image.width} * image.height * 4) __builtin_trap();
  }
  return 0;
}
