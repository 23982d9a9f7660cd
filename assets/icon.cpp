// icon.cpp: draws the window icon from a character picture, so no image file has to ship with it.
#include "assets/icon.h"

#include <array>
#include <cstdint>

namespace {

constexpr int kSize = 32;

// The aircraft, nose to the right: 'R' body, 'W' wing and tail, 'C' canopy, 'P' propeller.
constexpr std::array<const char*, 14> kAircraft = {
    "                                ",
    "   RR                           ",
    "   RRR                          ",
    "   RRRR           CC            ",
    "   RRRRR         CCCC         P ",
    "    RRRRRRRRRRRRRRRRRRRRRRRR  P ",
    "   WWWWRRRRRRRRRRRRRRRRRRRRRRRP ",
    "    RRRRRRRRRRRRRRRRRRRRRRRR  P ",
    "     RRRRRRRRWWWWWWWWWWRRRRR  P ",
    "            WWWWWWWWWWW       P ",
    "             WWWWWWWWW          ",
    "                 W  W           ",
    "                 O  O           ",
    "                                ",
};

uint32_t Pixel(char c, int x, int y) {
  switch (c) {
    case 'R': return 0xFFC0262Du;
    case 'W': return 0xFF8A1A20u;
    case 'C': return 0xFFB8E4F8u;
    case 'P': return 0xFF303030u;
    case 'O': return 0xFF202020u;
    default: break;
  }
  // Sky: a disc that lightens toward the horizon.
  const int dx = 2 * x - (kSize - 1), dy = 2 * y - (kSize - 1);
  if (dx * dx + dy * dy > kSize * kSize) return 0x00000000u;
  const auto g = static_cast<uint32_t>(120 + 3 * y);
  const auto b = static_cast<uint32_t>(200 + y);
  return 0xFF000000u | (70u << 16) | (g << 8) | (b > 255 ? 255 : b);
}

std::array<uint32_t, kSize * kSize> Draw() {
  std::array<uint32_t, kSize * kSize> pixels{};
  constexpr int top = 9;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int row = y - top;
      const char c = row >= 0 && row < static_cast<int>(kAircraft.size()) ? kAircraft[row][x] : ' ';
      pixels[y * kSize + x] = Pixel(c, x, y);
    }
  }
  return pixels;
}

}  // namespace

platform::IconImage MainIcon() {
  static const std::array<uint32_t, kSize * kSize> pixels = Draw();
  return platform::IconImage{kSize, kSize, pixels.data()};
}

std::vector<uint32_t> MainIconPixels(int size) {
  const platform::IconImage icon = MainIcon();
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
  // Each pixel takes the picture's pixel under its centre: the aircraft keeps its hard pixel edges
  // at every size, as it has in the window's title bar.
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int sx = (2 * x + 1) * icon.width / (2 * size);
      const int sy = (2 * y + 1) * icon.height / (2 * size);
      pixels[static_cast<size_t>(y) * size + x] = icon.pixels[sy * icon.width + sx];
    }
  }
  return pixels;
}
