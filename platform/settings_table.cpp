// settings_table.cpp: lookups in the settings table, the game's start-up read and its exit write.
#include "platform/settings_table.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/ascii.h"
#include "platform/ini_file.h"

namespace platform {
namespace {

// Decimal with an optional sign, within 32 bits; anything else is 0, as the resolution's reader
// turns a bad side into 0 and lets the display-mode switch refuse it.
int DecimalOrZero(std::string_view text) {
  size_t pos = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    pos = 1;
  }
  // A lone sign is treated like empty text: there are no digits to read, so the result is 0.
  if (pos == text.size()) return 0;
  // The negative bound is one larger, so "-2147483648" fits and negates to the least int, while
  // "2147483648" passes the positive limit and gives 0.
  const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
  int64_t value = 0;
  for (; pos < text.size(); ++pos) {
    // Any other character, including a space, makes the whole side 0, so "640 " reads as 0.
    if (text[pos] < '0' || text[pos] > '9') return 0;
    value = value * 10 + (text[pos] - '0');
    // Checking after every digit keeps the value near 2^31, so the int64 never overflows however
    // long the digit run.
    if (value > limit) return 0;
  }
  return static_cast<int>(negative ? -value : value);
}

// Round to nearest with ties to even, independent of the floating-point environment.
int32_t RoundHalfEven(double value) {
  // NaN compares false with both bounds below, so it has to be caught first.
  if (std::isnan(value)) return 0;
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  // Values beyond the int32 range saturate and never reach the cast.
  if (value <= kMin) return std::numeric_limits<int32_t>::min();
  if (value >= kMax) return std::numeric_limits<int32_t>::max();
  const double floor = std::floor(value);
  const double fraction = value - floor;
  double result = floor;
  // Only an exact half looks at parity: 2.5 has floor 2, which is even, and stays 2; 3.5 goes to
  // 4; -2.5 has floor -3, fmod gives -1, and it rounds to -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) result += 1.0;
  return static_cast<int32_t>(result);
}

int32_t ReadSettingInteger(const IniFile& file, Setting id) {
  // The game's default, turned into a number, is the fallback handed to the file's reader.
  return file.ReadInteger(kSettingsSection, GetSetting(id).key, GameDefaultInteger(id));
}

bool ReadSettingBool(const IniFile& file, Setting id) {
  // A boolean's default comes from the same decimal text; any nonzero default means true.
  return file.ReadBool(kSettingsSection, GetSetting(id).key, GameDefaultInteger(id) != 0);
}

std::string ReadSettingString(const IniFile& file, Setting id) {
  const SettingInfo& info = GetSetting(id);
  return file.ReadString(kSettingsSection, info.key, info.gameDefault);
}

}  // namespace

const SettingInfo* FindSetting(std::string_view key) {
  for (const SettingInfo& info : kSettings) {
    if (EqualsIgnoringAsciiCase(info.key, key)) return &info;
  }
  return nullptr;
}

int32_t GameDefaultInteger(Setting id) {
  const SettingInfo& info = GetSetting(id);
  // String defaults such as "KaRaBuZ" are not numbers, so they give 0 without being parsed.
  if (info.form == SettingForm::String) return 0;
  return ParseProfileInteger(info.gameDefault).value_or(0);
}

std::string KeyName(int seat, int control) {
  // No range check is made: seat 1 and control 2 give '1'+1 and kControlLetters[2], which is "2f".
  return std::string{static_cast<char>('1' + seat), kControlLetters[static_cast<size_t>(control)]};
}

GameSettings ReadGameSettings(const IniFile& file) {
  GameSettings s;
  for (int seat = 0; seat < kSeatCount; ++seat) {
    for (int control = 0; control < kControlCount; ++control) {
      const uint8_t fallback = kDefaultKeyCodes[seat][control];
      // Masking keeps the low byte, so a stored 321 reads as 65, the code of 'A'.
      s.keys[seat][control] =
          static_cast<uint8_t>(file.ReadInteger(kKeysSection, KeyName(seat, control), fallback) & 0xFF);
    }
  }
  for (int seat = 0; seat < kSeatCount; ++seat) {
    s.playerNames[seat] = ReadSettingString(file, PlayerSetting(seat));
  }
  s.vsync = ReadSettingBool(file, Setting::VSync);
  s.collisions = ReadSettingBool(file, Setting::Collisions);
  s.players = ReadSettingInteger(file, Setting::Players);
  s.bots = ReadSettingInteger(file, Setting::Bots);
  s.graph = ReadSettingInteger(file, Setting::Graph);
  s.volume = ReadSettingInteger(file, Setting::Volume);
  s.resolution = ReadSettingString(file, Setting::Resolution);
  s.refresh = ReadSettingInteger(file, Setting::Refresh);
  s.timeLimit = ReadSettingInteger(file, Setting::TimeLimit);
  s.fragLimit = ReadSettingInteger(file, Setting::FragLimit);
  for (int seat = 0; seat < kSeatCount; ++seat) {
    s.models[seat] = ReadSettingString(file, ModelSetting(seat));
  }
  s.showFps = ReadSettingBool(file, Setting::ShowFPS);
  s.useJoystick = ReadSettingBool(file, Setting::UseJoystick);
  s.useMouse = ReadSettingBool(file, Setting::UseMouse);
  s.language = ReadSettingString(file, Setting::Language);
  s.display = ParseDisplayWay(ReadSettingString(file, Setting::Display));
  // Controllers come from their own section with 0, the keyboard, as the fallback, and they are
  // held to range with the rest below.
  for (int seat = 0; seat < kSeatCount; ++seat) s.seatPads[seat] = file.ReadInteger(kPadsSection, SeatPadKey(seat), 0);
  HoldToPlayableRanges(s);
  return s;
}

void HoldToPlayableRanges(GameSettings& s) {
  s.players = std::clamp(s.players, kMinPlayers, kMaxSeats);
  // Bots are clamped after players, so their bound uses the held count: 3 players leave room for
  // at most 1 bot, and 9 players become 4 with 0 bots.
  s.bots = std::clamp(s.bots, 0, kMaxSeats - s.players);
  s.graph = std::clamp(s.graph, 0, kMaxGraph);
  s.volume = std::clamp(s.volume, 0, kMaxVolume);
  s.timeLimit = std::max(s.timeLimit, 0);
  s.fragLimit = std::max(s.fragLimit, 0);
  // This runs after the max, so a negative frag limit also ends up as 99999.
  if (s.fragLimit == 0) s.fragLimit = 99999;
  for (int32_t& pad : s.seatPads) {
    if (pad < 0 || pad > kMaxPads) pad = 0;
  }
}

std::string SeatPadKey(int seat) { return "Seat" + std::to_string(seat + 1); }

void ParseResolution(std::string_view text, int& width, int& height) {
  width = 0;
  height = 0;
  // Only the first 'x' splits: "800x600x32" gives width 800, and height 0 because "600x32" is not
  // decimal.
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return;
  width = DecimalOrZero(text.substr(0, x));
  height = DecimalOrZero(text.substr(x + 1));
}

DisplayWay ParseDisplayWay(std::string_view text) {
  if (EqualsIgnoringAsciiCase(text, "desktop")) return DisplayWay::Desktop;
  if (EqualsIgnoringAsciiCase(text, "window")) return DisplayWay::Window;
  // An empty or unknown text falls through to Fullscreen.
  return DisplayWay::Fullscreen;
}

std::string_view DisplayWayName(DisplayWay way) {
  switch (way) {
    case DisplayWay::Desktop: return "desktop";
    case DisplayWay::Window: return "window";
    // The default also names Fullscreen itself.
    default: return "fullscreen";
  }
}

bool WriteExitSettings(const std::string& path, bool collisions, int32_t players, int32_t bots,
                       double volume, int32_t graph, DisplayWay display) {
  std::optional<IniFile> loaded = IniFile::LoadForUpdate(path);
  // When the file cannot be loaded, nothing is written and the write-back reports failure.
  if (!loaded) return false;
  IniFile& file = *loaded;
  file.WriteBool(kSettingsSection, GetSetting(Setting::Collisions).key, collisions);
  file.WriteInteger(kSettingsSection, GetSetting(Setting::Players).key, players);
  file.WriteInteger(kSettingsSection, GetSetting(Setting::Bots).key, bots);
  // 80.5 is stored as 80 and 81.5 as 82.
  file.WriteInteger(kSettingsSection, GetSetting(Setting::Volume).key, RoundHalfEven(volume));
  file.WriteInteger(kSettingsSection, GetSetting(Setting::Graph).key, graph);
  file.WriteString(kSettingsSection, GetSetting(Setting::Display).key, std::string(DisplayWayName(display)));
  // The written keys reach the disk only through this save, and its result is the function's.
  return file.Save(path);
}

}  // namespace platform
