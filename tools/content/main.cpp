// main.cpp: kx_content <base-dir> [--review <dir>]: writes the game's whole base/ tree;
// kx_content --icons <dir>: writes the desktop icons as <dir>/<N>x<N>/apps/org.kestrix.Kestrix.png.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/content/content.h"

int main(int argc, char** argv) {
  // Icon mode is tested first, since it takes no base directory and writes nothing else.
  if (argc == 3 && std::strcmp(argv[1], "--icons") == 0) return content::WriteIcons(argv[2]) ? 0 : 1;
  // Only <base> or <base> --review <dir> is accepted. Bad usage exits 2, kept apart from the 1 of
  // a failed write.
  if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--review") == 0)) {
    std::fprintf(stderr, "usage: %s <base-dir> [--review <dir>]\n", argv[0]);
    return 2;
  }
  const std::string base = argv[1];
  std::error_code error;
  for (const char* sub : {"mesh", "textures", "sound"}) {
    std::filesystem::create_directories(std::filesystem::path(base) / sub, error);
    if (error) {
      std::fprintf(stderr, "cannot make %s/%s: %s\n", base.c_str(), sub, error.message().c_str());
      return 1;
    }
  }
  // The && stops at the first writer that fails, so the later parts are not written.
  bool ok = content::WriteModels(base) && content::WriteTextures(base) && content::WriteSounds(base);
  // Review pictures come only after the whole base tree is written, and they are given base to
  // draw from.
  if (ok && argc == 4) {
    const std::string review = argv[3];
    std::filesystem::create_directories(review, error);
    ok = !error && content::WriteTextureSheet(base, review) && content::RenderModelReviews(base, review);
  }
  return ok ? 0 : 1;
}
