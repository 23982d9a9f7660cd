// fuzz_ini.cpp: the settings-file reader and writer on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ini_file.h"
#include "platform/settings_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::IniFile file = platform::IniFile::FromText(text);
  const platform::GameSettings settings = platform::ReadGameSettings(file);
  int width = 0, height = 0;
  platform::ParseResolution(settings.resolution, width, height);
  // Writing must keep the document readable and give back what was written.
  file.WriteInteger("Settings", "Volume", settings.volume);
  file.WriteString("Keys", "1u", text.substr(0, size < 16 ? size : 16));
  const platform::IniFile again = platform::IniFile::FromText(file.Text());
  if (again.ReadInteger("Settings", "Volume", settings.volume + 1) != settings.volume) __builtin_trap();
  return 0;
}
