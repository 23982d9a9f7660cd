// fuzz_textures_ini.cpp: base/textures/textures.ini, the sky-picture count, read as the game reads it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <string>

#include "game/globals.h"  // only for kMaxBackgrounds: the header declares, it defines nothing to link
#include "game/model_desc.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const platform::IniFile set = platform::IniFile::FromText(text);
  // Each count is a texture slot and a file name to load; the loader sizes its table from it.
  std::string problem;
  const int32_t count = ReadBackgroundCount(set, kMaxBackgrounds, problem);
  if (count < 1 || count > kMaxBackgrounds) __builtin_trap();
  // Refused exactly when the file asks for more than the limit.
  if (problem.empty() != (set.ReadInteger("Main", "Bg", 4) <= kMaxBackgrounds)) __builtin_trap();
  // Section and key names match without regard to ASCII case: a hand-edited file spelling them
  // otherwise still sets the count.
  if (set.ReadInteger("Main", "Bg", 4) != set.ReadInteger("main", "BG", 4)) __builtin_trap();
  return 0;
}
