// keyboard.cpp: SDL's key state translated, through one table, into Windows virtual-key codes.
#include "platform/keyboard.h"

#include <functional>
#include <utility>

#include <SDL.h>

#include "platform/virtual_keys.h"

namespace platform {
namespace {

// The codes one physical key sets: its virtual-key code, and for the modifiers also the code of
// that side (the game binds the generic Shift and Ctrl, so both sides must press those).
struct KeyCodes {
  uint8_t vk = 0;
  uint8_t side_vk = 0;
};

struct PositionEntry {
  SDL_Scancode scancode;
  KeyCodes codes;
};

// Codes by position, for a US keyboard. Letter and digit keys are here too: they are what a key
// gets when the layout puts no letter or digit on it (the French digit row, for one).
constexpr PositionEntry kPositions[] = {
    {SDL_SCANCODE_RETURN, {vk::kEnter}},        {SDL_SCANCODE_ESCAPE, {vk::kEscape}},
    {SDL_SCANCODE_BACKSPACE, {vk::kBackspace}},     {SDL_SCANCODE_TAB, {vk::kTab}},
    {SDL_SCANCODE_SPACE, {vk::kSpace}},         {SDL_SCANCODE_MINUS, {vk::kMinus}},
    {SDL_SCANCODE_EQUALS, {vk::kEquals}},        {SDL_SCANCODE_LEFTBRACKET, {vk::kLeftBracket}},
    {SDL_SCANCODE_RIGHTBRACKET, {vk::kRightBracket}},  {SDL_SCANCODE_BACKSLASH, {vk::kBackslash}},
    // The ISO key beside Enter sends the same scan code as the US backslash key.
    {SDL_SCANCODE_NONUSHASH, {vk::kBackslash}},     {SDL_SCANCODE_SEMICOLON, {vk::kSemicolon}},
    {SDL_SCANCODE_APOSTROPHE, {vk::kApostrophe}},    {SDL_SCANCODE_GRAVE, {vk::kGrave}},
    {SDL_SCANCODE_COMMA, {vk::kComma}},         {SDL_SCANCODE_PERIOD, {vk::kPeriod}},
    {SDL_SCANCODE_SLASH, {vk::kSlash}},         {SDL_SCANCODE_NONUSBACKSLASH, {vk::kExtraBackslash}},
    {SDL_SCANCODE_CAPSLOCK, {vk::kCapsLock}},      {SDL_SCANCODE_PRINTSCREEN, {vk::kPrintScreen}},
    {SDL_SCANCODE_SCROLLLOCK, {vk::kScrollLock}},    {SDL_SCANCODE_PAUSE, {vk::kPause}},
    {SDL_SCANCODE_INSERT, {vk::kInsert}},        {SDL_SCANCODE_HOME, {vk::kHome}},
    {SDL_SCANCODE_PAGEUP, {vk::kPageUp}},        {SDL_SCANCODE_DELETE, {vk::kDelete}},
    {SDL_SCANCODE_END, {vk::kEnd}},           {SDL_SCANCODE_PAGEDOWN, {vk::kPageDown}},
    {SDL_SCANCODE_RIGHT, {vk::kRight}},         {SDL_SCANCODE_LEFT, {vk::kLeft}},
    {SDL_SCANCODE_DOWN, {vk::kDown}},          {SDL_SCANCODE_UP, {vk::kUp}},
    {SDL_SCANCODE_NUMLOCKCLEAR, {vk::kNumLock}},  {SDL_SCANCODE_KP_DIVIDE, {vk::kNumpadDivide}},
    {SDL_SCANCODE_KP_MULTIPLY, {vk::kNumpadMultiply}},   {SDL_SCANCODE_KP_MINUS, {vk::kNumpadSubtract}},
    {SDL_SCANCODE_KP_PLUS, {vk::kNumpadAdd}},       {SDL_SCANCODE_KP_ENTER, {vk::kEnter}},
    // Keypad digits keep their keypad codes whatever the Num Lock state, so a seat bound to the
    // keypad keeps flying when Num Lock is off.
    {SDL_SCANCODE_KP_1, {vk::kNumpad0 + 1}},          {SDL_SCANCODE_KP_2, {vk::kNumpad0 + 2}},
    {SDL_SCANCODE_KP_3, {vk::kNumpad0 + 3}},          {SDL_SCANCODE_KP_4, {vk::kNumpad0 + 4}},
    {SDL_SCANCODE_KP_5, {vk::kNumpad0 + 5}},          {SDL_SCANCODE_KP_6, {vk::kNumpad0 + 6}},
    {SDL_SCANCODE_KP_7, {vk::kNumpad0 + 7}},          {SDL_SCANCODE_KP_8, {vk::kNumpad0 + 8}},
    {SDL_SCANCODE_KP_9, {vk::kNumpad0 + 9}},          {SDL_SCANCODE_KP_0, {vk::kNumpad0}},
    {SDL_SCANCODE_KP_PERIOD, {vk::kNumpadDecimal}},     {SDL_SCANCODE_APPLICATION, {vk::kApps}},
    {SDL_SCANCODE_MENU, {vk::kApps}},          {SDL_SCANCODE_SELECT, {vk::kSelect}},
    {SDL_SCANCODE_CLEAR, {vk::kClear}},         {SDL_SCANCODE_HELP, {vk::kHelp}},
    {SDL_SCANCODE_LCTRL, {vk::kControl, vk::kLeftControl}},   {SDL_SCANCODE_RCTRL, {vk::kControl, vk::kRightControl}},
    {SDL_SCANCODE_LSHIFT, {vk::kShift, vk::kLeftShift}},  {SDL_SCANCODE_RSHIFT, {vk::kShift, vk::kRightShift}},
    {SDL_SCANCODE_LALT, {vk::kAlt, vk::kLeftAlt}},    {SDL_SCANCODE_RALT, {vk::kAlt, vk::kRightAlt}},
    {SDL_SCANCODE_LGUI, {vk::kLeftWindows}},          {SDL_SCANCODE_RGUI, {vk::kRightWindows}},
};

using PositionTable = std::array<KeyCodes, SDL_NUM_SCANCODES>;

constexpr PositionTable BuildPositionTable() {
  PositionTable table{};
  for (int i = 0; i < 26; ++i) table[SDL_SCANCODE_A + i] = {static_cast<uint8_t>('A' + i)};
  // The digit row runs 1..9 then 0.
  for (int i = 0; i < 9; ++i) table[SDL_SCANCODE_1 + i] = {static_cast<uint8_t>('1' + i)};
  table[SDL_SCANCODE_0] = {'0'};
  for (int i = 0; i < 12; ++i) table[SDL_SCANCODE_F1 + i] = {static_cast<uint8_t>(vk::kF1 + i)};
  for (int i = 0; i < 12; ++i) table[SDL_SCANCODE_F13 + i] = {static_cast<uint8_t>(vk::kF13 + i)};
  for (const PositionEntry& e : kPositions) table[e.scancode] = e.codes;
  return table;
}

constexpr PositionTable kByPosition = BuildPositionTable();

// Keys in the typing block, whose meaning depends on the layout. Function keys, the keypad and
// the editing keys never consult it.
constexpr bool TypesCharacter(int scancode) {
  return (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_0) ||
         (scancode >= SDL_SCANCODE_MINUS && scancode <= SDL_SCANCODE_SLASH) ||
         scancode == SDL_SCANCODE_NONUSBACKSLASH;
}

// A letter or digit character as its virtual-key code (the upper-case letter), else 0.
constexpr uint8_t CodeOfCharacter(int key) {
  if (key >= 'a' && key <= 'z') return static_cast<uint8_t>(key - 'a' + 'A');
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return static_cast<uint8_t>(key);
  return 0;
}

KeyCodes CodesOf(int scancode, KeyLayout layout) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return {};
  if (layout != nullptr && TypesCharacter(scancode)) {
    const uint8_t by_character = CodeOfCharacter(layout(scancode));
    if (by_character != 0) return {by_character};
  }
  return kByPosition[scancode];
}

}  // namespace

int CurrentLayoutKey(int scancode) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
}

KeyboardSnapshot SnapshotFromScancodes(const uint8_t* state, int count, KeyLayout layout) {
  KeyboardSnapshot snapshot{};
  if (state == nullptr) return snapshot;
  if (count > SDL_NUM_SCANCODES) count = SDL_NUM_SCANCODES;
  for (int scancode = 0; scancode < count; ++scancode) {
    if (state[scancode] == 0) continue;
    const KeyCodes codes = CodesOf(scancode, layout);
    if (codes.vk != 0) snapshot[codes.vk] = kKeyPressed;
    if (codes.side_vk != 0) snapshot[codes.side_vk] = kKeyPressed;
  }
  return snapshot;
}

namespace {
std::function<void(KeyboardSnapshot&)> g_keyboard_source;
}  // namespace

void SetKeyboardSource(std::function<void(KeyboardSnapshot&)> source) { g_keyboard_source = std::move(source); }

void ReadKeyboardSnapshot(KeyboardSnapshot& out) {
  if (g_keyboard_source) {
    out.fill(0);
    g_keyboard_source(out);
    return;
  }
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  out = SnapshotFromScancodes(state, count, &CurrentLayoutKey);
}

uint8_t VirtualKeyFromScancode(int scancode, KeyLayout layout) {
  return CodesOf(scancode, layout).vk;
}

uint8_t VirtualKeyFromScancode(int scancode) {
  return VirtualKeyFromScancode(scancode, &CurrentLayoutKey);
}

}  // namespace platform
