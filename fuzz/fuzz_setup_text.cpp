// fuzz_setup_text.cpp: the settings program's text handling without its window: the settings file
// as the window reads it, and the repair rules of the time-limit and frag-limit fields.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ini_file.h"
#include "platform/settings_table.h"
#include "platform/text_codec.h"
#include "setup/limit_text.h"
#include "setup/settings_file.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number from 0 to kMaxFragLimit without sign or leading zeros: what the frag field holds.
bool PlainFragNumber(const std::string& text) {
  if (text.empty() || text.size() > 4 || !std::all_of(text.begin(), text.end(), IsDigit)) return false;
  return text == "0" || text[0] != '0';
}

// Three digit-only parts joined by ':', each within its bound (hours 23, minutes and seconds 59).
bool RepairedTimeText(const std::string& text) {
  const int32_t bounds[3] = {23, 59, 59};
  size_t part = 0;
  int64_t value = 0;
  for (char c : text) {
    if (c == ':') {
      if (++part == 3) return false;
      value = 0;
    } else if (!IsDigit(c)) {
      return false;
    } else if ((value = std::min<int64_t>(value * 10 + (c - '0'), 1000)) > bounds[part]) {
      return false;
    }
  }
  return part == 2;
}

// What typing or pasting `text` into each limit field leads to.
void TypeIntoFields(std::string_view text) {
  const std::string time = setup::RepairTimeText(text);
  if (!RepairedTimeText(time) || setup::RepairTimeText(time) != time) __builtin_trap();
  const int32_t saved = setup::TimeTextValue(time);
  if (saved < 0 || saved > setup::TimeTextValue("23:59:59")) __builtin_trap();
  if (setup::TimeTextValue(text) < 0) __builtin_trap();

  if (const std::optional<std::string> frag = setup::CheckFragText(text)) {
    if (!PlainFragNumber(*frag) || setup::CheckFragText(*frag) != frag) __builtin_trap();
  }
}

// Removed when the fuzzer ends normally; after a crash the input is kept as the artifact anyway.
struct ScratchFile {
  std::string path;
  ~ScratchFile() { std::remove(path.c_str()); }
};

std::string WithoutUndefinedByte(std::string text) {
  std::replace(text.begin(), text.end(), '\x98', '?');
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TypeIntoFields(text);

  // TSettingsFile reads from a path, as the window gives it; the input goes through a file in memory.
  static const ScratchFile scratch{"/dev/shm/kx_fuzz_setup_" + std::to_string(getpid()) + ".ini"};
  const std::string& path = scratch.path;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  const setup::TSettingsFile settings(path);
  const platform::IniFile plain = platform::IniFile::Load(path);
  const std::string section(platform::kSettingsSection);

  for (const platform::SettingInfo& info : platform::kSettings) {
    const std::string key(info.key);
    const std::string utf8 = settings.ReadString(section, key, "\xd0\x96");  // a default outside ASCII
    // The UTF-8 the window shows goes back to the file's bytes, but for 0x98, which has no character.
    if (platform::Utf8ToCp1251(utf8) != WithoutUndefinedByte(plain.ReadString(section, key, "\xc6"))) {
      __builtin_trap();
    }
    const bool present = settings.HasKey(section, key);
    if (!present && utf8 != "\xd0\x96") __builtin_trap();
    if (present && settings.ReadString(section, key, "0") != settings.ReadString(section, key, "1")) {
      __builtin_trap();
    }
    TypeIntoFields(utf8);
  }

  // The limit fields' first texts: what the window shows is what OK saves.
  const platform::SettingInfo& timeInfo = platform::GetSetting(platform::Setting::TimeLimit);
  const platform::SettingInfo& fragInfo = platform::GetSetting(platform::Setting::FragLimit);
  const int32_t timeLimit =
      settings.ReadInteger(section, std::string(timeInfo.key), std::stoi(std::string(timeInfo.setupDefault)));
  const std::string shown = setup::FormatTimeLimit(timeLimit);
  if (setup::TimeTextValue(shown) != std::max(timeLimit, 0) / 100 * 100) __builtin_trap();
  const std::string fragDefault(fragInfo.setupDefault);
  const std::string frag =
      setup::StoredFragText(settings.ReadString(section, std::string(fragInfo.key), fragDefault), fragDefault);
  if (!PlainFragNumber(frag) || setup::CheckFragText(frag) != frag) __builtin_trap();
  return 0;
}
