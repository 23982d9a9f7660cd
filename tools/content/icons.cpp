// icons.cpp: the desktop icons, drawn from the programs' own icon.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/icon.h"
#include "tools/content/content.h"
#include "tools/content/image_io.h"

namespace content {

// Sizes run in order, each to its own folder: 48 gives <dir>/48x48/apps/org.kestrix.Kestrix.png.
// The first folder or file that fails ends the loop with false, and the smaller sizes stay
// written.
bool WriteIcons(const std::string& dir) {
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string side = std::to_string(size);
    const std::filesystem::path folder = std::filesystem::path(dir) / (side + "x" + side) / "apps";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string path = (folder / "org.kestrix.Kestrix.png").string();
    const std::vector<uint32_t> pixels = MainIconPixels(size);
    // A folder error is reported here too, under the file's path.
    if (error || !WritePngArgb(path, size, size, pixels.data())) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace content
