// fuzz_tga.cpp: the TGA decoder on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "assets/textures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodedImage image;
  if (DecodeTga(data, size, image) == TgaError::kNone) {
    // A decoded image holds exactly its pixels, whatever the file claimed.
    const size_t channels = image.format == GL_RGBA ? 4 : 3;
    if (image.texels.size() != size_t{image.width} * image.height * channels) __builtin_trap();
  }
  return 0;
}
