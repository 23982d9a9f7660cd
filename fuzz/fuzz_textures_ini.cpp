// fuzz_textures_ini.cpp: base/textures/textures.ini, the sky-picture count, read as the game reads it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/globals.h"  // only for kMaxBackgrounds: the header declares, it defines nothing to link
#include "platform/ini_file.h"

namespace {

// The count the world's texture loader settles on (TWorld::LoadTextures): a file asking for more
// than kMaxBackgrounds is dropped and the default read in its place, and fewer than one becomes one.
// The loader keeps this inline beside its texture calls, so the fuzzer carries its own copy.
int32_t BackgroundCountFor(platform::IniFile set) {
  if (set.ReadInteger("Main", "Bg", 4) > kMaxBackgrounds) set = platform::IniFile();
  return std::max(1, set.ReadInteger("Main", "Bg", 4));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const platform::IniFile set = platform::IniFile::FromText(text);
  // Each count is a texture slot and a file name to load; the loader sizes its table from it.
  const int32_t count = BackgroundCountFor(set);
  if (count < 1 || count > kMaxBackgrounds) __builtin_trap();
  // Section and key names match without regard to ASCII case: a hand-edited file spelling them
  // otherwise still sets the count.
  if (set.ReadInteger("Main", "Bg", 4) != set.ReadInteger("main", "BG", 4)) __builtin_trap();
  return 0;
}
