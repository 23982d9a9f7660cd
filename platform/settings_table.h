// settings_table.h: the keys of the settings file with their defaults, shared by both programs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/virtual_keys.h"

namespace platform {

class IniFile;

inline constexpr std::string_view kSettingsFileName = "kestrix.ini";
inline constexpr std::string_view kSettingsSection = "Settings";
inline constexpr std::string_view kKeysSection = "Keys";

enum class SettingForm : uint8_t { String, Boolean, Integer };

// The keys of section "Settings", in the order the game reads them.
enum class Setting : uint8_t {
  Player1, Player2, Player3, Player4,
  VSync, Collisions, Players, Bots, Graph, Volume, Resolution, Refresh, TimeLimit, FragLimit,
  Model1, Model2, Model3, Model4,
  ShowFPS, UseJoystick, UseMouse,
  Language,
  Display,
  Count
};

struct SettingInfo {
  Setting id;
  std::string_view key;
  SettingForm form;
  // Defaults as the text a file would hold; booleans and integers in decimal. The two programs
  // disagree on some (FragLimit, the model names) and the game keeps its own.
  std::string_view gameDefault;
  bool setupUses;  // false for the keys only the game reads: Collisions, Players, Bots
  std::string_view setupDefault;
  bool gameWrites;  // written back by the game when the user leaves through the menu
};

inline constexpr std::array<SettingInfo, static_cast<size_t>(Setting::Count)> kSettings = {{
    {Setting::Player1, "Player1", SettingForm::String, "KaRaBuZ", true, "KaRaBuZ", false},
    {Setting::Player2, "Player2", SettingForm::String, "VeLmOrT", true, "VeLmOrT", false},
    {Setting::Player3, "Player3", SettingForm::String, "Quaver", true, "Quaver", false},
    {Setting::Player4, "Player4", SettingForm::String, "Tesseract", true, "Tesseract", false},
    {Setting::VSync, "VSync", SettingForm::Boolean, "0", true, "0", false},
    {Setting::Collisions, "Collisions", SettingForm::Boolean, "0", false, {}, true},
    {Setting::Players, "Players", SettingForm::Integer, "2", false, {}, true},
    {Setting::Bots, "Bots", SettingForm::Integer, "0", false, {}, true},
    {Setting::Graph, "Graph", SettingForm::Integer, "1", true, "1", true},
    {Setting::Volume, "Volume", SettingForm::Integer, "80", true, "80", true},
    {Setting::Resolution, "Resolution", SettingForm::String, "640x480", true, "640x480", false},
    {Setting::Refresh, "Refresh", SettingForm::Integer, "0", true, "0", false},
    {Setting::TimeLimit, "TimeLimit", SettingForm::Integer, "60000", true, "60000", false},
    {Setting::FragLimit, "FragLimit", SettingForm::Integer, "100", true, "300", false},
    {Setting::Model1, "Model1", SettingForm::String, "Kestrix", true, "kestrix", false},
    {Setting::Model2, "Model2", SettingForm::String, "Kestrix", true, "kestrix", false},
    {Setting::Model3, "Model3", SettingForm::String, "Kestrix", true, "kestrix", false},
    {Setting::Model4, "Model4", SettingForm::String, "Kestrix", true, "kestrix", false},
    {Setting::ShowFPS, "ShowFPS", SettingForm::Boolean, "0", true, "0", false},
    {Setting::UseJoystick, "UseJoystick", SettingForm::Boolean, "0", true, "0", false},
    {Setting::UseMouse, "UseMouse", SettingForm::Boolean, "0", true, "0", false},
    // "auto" follows the environment; "en" and "ru" name a language (platform/language.h). The
    // settings program offers the three and writes the one chosen.
    {Setting::Language, "Language", SettingForm::String, "auto", true, "auto", false},
    // How the game shows itself: "fullscreen" (the mode of Resolution and Refresh), "desktop" (full
    // screen at the desktop's own mode) or "window"; written back on leaving, for Alt+Enter's sake.
    {Setting::Display, "Display", SettingForm::String, "fullscreen", true, "fullscreen", true},
}};

constexpr bool SettingsTableInOrder() {
  for (size_t i = 0; i < kSettings.size(); ++i) {
    if (static_cast<size_t>(kSettings[i].id) != i) return false;
  }
  return true;
}
static_assert(SettingsTableInOrder(), "kSettings must be indexed by Setting");

constexpr const SettingInfo& GetSetting(Setting id) { return kSettings[static_cast<size_t>(id)]; }

// The entry for a key of section "Settings", compared without regard to case; null when unknown.
const SettingInfo* FindSetting(std::string_view key);

// The game's default of a boolean or integer key as a number (0 for a string key).
int32_t GameDefaultInteger(Setting id);

// Seats are numbered from 0 here and from 1 in the file.
constexpr Setting PlayerSetting(int seat) {
  return static_cast<Setting>(static_cast<int>(Setting::Player1) + seat);
}
constexpr Setting ModelSetting(int seat) {
  return static_cast<Setting>(static_cast<int>(Setting::Model1) + seat);
}

// Section "Keys": one Windows virtual-key code per seat and control, named by the seat number and
// the control's letter ("1u" ... "4m"). The controls' order is the index every user of a seat's
// bindings shares: up, down, fire, next weapon, then select weapon 0 to 4.
inline constexpr int kSeatCount = 4;
inline constexpr int kControlCount = 9;
inline constexpr std::string_view kControlLetters = "udfsgrjtm";
static_assert(kControlLetters.size() == kControlCount);

using SeatKeyCodes = std::array<uint8_t, kControlCount>;
using KeyCodeTable = std::array<SeatKeyCodes, kSeatCount>;

inline constexpr KeyCodeTable kDefaultKeyCodes = {{
    {'W', 'S', vk::kSpace, vk::kCapsLock, 'Q', 'E', 'Z', 'X', 'C'},
    {vk::kUp, vk::kDown, vk::kShift, vk::kRight, vk::kControl, vk::kDelete, vk::kEnd, vk::kPageDown, vk::kApps},
    {'9', 'O', '0', 'K', '8', 'I', vk::kInsert, 'P', 'L'},
    // The keypad's 8 5 0 / 9 7 6 4 and its decimal point.
    {vk::kNumpad0 + 8, vk::kNumpad0 + 5, vk::kNumpad0, vk::kNumpadDivide, vk::kNumpad0 + 9, vk::kNumpad0 + 7,
     vk::kNumpad0 + 6, vk::kNumpad0 + 4, vk::kNumpadDecimal},
}};

// "1u" for seat 0, control 0; seat in 0..3, control in 0..8.
std::string KeyName(int seat, int control);

// Section "Controllers": the game controller each seat may fly with, as keys "Seat1" to "Seat4":
// 0 for the keyboard only, n (1 to kMaxPads) for the nth controller connected. The game only reads
// the section and its write-back on leaving never touches it; a file without it is played on the
// keyboard alone, as before.
inline constexpr std::string_view kPadsSection = "Controllers";
inline constexpr int32_t kMaxPads = 4;
// "Seat1" for seat 0.
std::string SeatPadKey(int seat);

// The three ways the game shows itself (the Display key).
enum class DisplayWay : uint8_t { Fullscreen, Desktop, Window };
// "fullscreen", "desktop" or "window" in any case; anything else is Fullscreen, as the game has
// always shown itself.
DisplayWay ParseDisplayWay(std::string_view text);
std::string_view DisplayWayName(DisplayWay way);

// Everything the game reads from the settings file when its world is created, with the game's
// defaults. A hand-edited file may hold any number: each count is held to what the game can do
// (see HoldToPlayableRanges), so the values here are always playable.
struct GameSettings {
  KeyCodeTable keys{};  // only the low byte of each value counts
  std::array<std::string, kSeatCount> playerNames;
  bool vsync = false;
  bool collisions = false;
  int32_t players = 0;
  int32_t bots = 0;
  int32_t graph = 0;
  int32_t volume = 0;
  std::string resolution;  // see ParseResolution
  int32_t refresh = 0;     // hertz; 0 keeps the driver's default
  int32_t timeLimit = 0;   // hundredths of a second; 0 or less means no limit
  int32_t fragLimit = 0;   // a stored 0 is read as 99999
  std::array<std::string, kSeatCount> models;
  bool showFps = false;
  bool useJoystick = false;
  bool useMouse = false;
  std::string language;  // the Language key as written: see platform::ChooseLanguage
  DisplayWay display = DisplayWay::Fullscreen;
  // Per seat: 0 keyboard only, else the controller's number (1 to kMaxPads).
  std::array<int32_t, kSeatCount> seatPads{};
};

// The ranges the game can play: 1 to 4 people, bots in the seats they leave, graphics levels 0 to
// 2, volume 0 to 100, limits not negative. A value outside its range becomes the nearest one
// inside (a negative limit 0, which means none for the time limit, and for the frag limit, stored
// 0, reads as 99999). A seat's controller number that names no controller means the keyboard only.
inline constexpr int32_t kMinPlayers = 1;
inline constexpr int32_t kMaxSeats = kSeatCount;
// The graphics levels ("Graph"): fewer clouds, flames and sprites at the low one, the low-detail
// models below the full one.
inline constexpr int32_t kGraphLow = 0;
inline constexpr int32_t kGraphMedium = 1;
inline constexpr int32_t kGraphFull = 2;
inline constexpr int32_t kMaxGraph = kGraphFull;
inline constexpr int32_t kMaxVolume = 100;
void HoldToPlayableRanges(GameSettings& s);

// Reads in the game's order: the 36 key codes, the names, VSync ... FragLimit, the four models,
// ShowFPS, UseJoystick, UseMouse; then the seats' controllers. (The game reads each model's
// description file between the model names; that belongs to the world and does not change what is
// read here.)
GameSettings ReadGameSettings(const IniFile& file);

// Splits "<width>x<height>" at its first lower-case 'x'. Without an 'x' both are 0; a side that is
// not a decimal integer is 0.
void ParseResolution(std::string_view text, int& width, int& height);

// The game's writes on leaving through the menu, in its order: Collisions, Players, Bots, Volume
// (rounded to the nearest integer, ties to even), Graph, Display; then the file is saved
// atomically. On failure the user has been told (see IniFile::Save) and the result is false. The
// path is used as given; resolving its case is the caller's concern.
bool WriteExitSettings(const std::string& path, bool collisions, int32_t players, int32_t bots,
                       double volume, int32_t graph, DisplayWay display);

}  // namespace platform
