// frame_capture.h: reading back the picture of the current GL context, for assertions and for
// screenshots a person looks at.
#pragma once

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace frame_capture {

// The colour buffer as RGBA rows, bottom row first (GL's order).
inline std::vector<unsigned char> Read(int width, int height) {
  std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

// Writes the colour buffer as <name>.ppm into $KX_SCREENSHOT_DIR, when that is set; tests never
// compare against these files.
inline void Save(const char* name, int width, int height) {
  const char* dir = std::getenv("KX_SCREENSHOT_DIR");
  if (!dir) return;
  const std::string path = std::string(dir) + "/" + name + ".ppm";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return;
  const auto rgba = Read(width, height);
  std::fprintf(out, "P6\n%d %d\n255\n", width, height);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) std::fwrite(&rgba[(static_cast<size_t>(y) * width + x) * 4], 1, 3, out);
  }
  std::fclose(out);
}

}  // namespace frame_capture
