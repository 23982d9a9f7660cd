// keyboard.cpp: SDL's key state translated, through one table, into Windows virtual-key codes.
#include "platform/keyboard.h"

#include <functional>
#include <utility>

#include <SDL.h>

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
    {SDL_SCANCODE_RETURN, {0x0D}},        {SDL_SCANCODE_ESCAPE, {0x1B}},
    {SDL_SCANCODE_BACKSPACE, {0x08}},     {SDL_SCANCODE_TAB, {0x09}},
    {SDL_SCANCODE_SPACE, {0x20}},         {SDL_SCANCODE_MINUS, {0xBD}},
    {SDL_SCANCODE_EQUALS, {0xBB}},        {SDL_SCANCODE_LEFTBRACKET, {0xDB}},
    {SDL_SCANCODE_RIGHTBRACKET, {0xDD}},  {SDL_SCANCODE_BACKSLASH, {0xDC}},
    // The ISO key beside Enter sends the same scan code as the US backslash key.
    {SDL_SCANCODE_NONUSHASH, {0xDC}},     {SDL_SCANCODE_SEMICOLON, {0xBA}},
    {SDL_SCANCODE_APOSTROPHE, {0xDE}},    {SDL_SCANCODE_GRAVE, {0xC0}},
    {SDL_SCANCODE_COMMA, {0xBC}},         {SDL_SCANCODE_PERIOD, {0xBE}},
    {SDL_SCANCODE_SLASH, {0xBF}},         {SDL_SCANCODE_NONUSBACKSLASH, {0xE2}},
    {SDL_SCANCODE_CAPSLOCK, {0x14}},      {SDL_SCANCODE_PRINTSCREEN, {0x2C}},
    {SDL_SCANCODE_SCROLLLOCK, {0x91}},    {SDL_SCANCODE_PAUSE, {0x13}},
    {SDL_SCANCODE_INSERT, {0x2D}},        {SDL_SCANCODE_HOME, {0x24}},
    {SDL_SCANCODE_PAGEUP, {0x21}},        {SDL_SCANCODE_DELETE, {0x2E}},
    {SDL_SCANCODE_END, {0x23}},           {SDL_SCANCODE_PAGEDOWN, {0x22}},
    {SDL_SCANCODE_RIGHT, {0x27}},         {SDL_SCANCODE_LEFT, {0x25}},
    {SDL_SCANCODE_DOWN, {0x28}},          {SDL_SCANCODE_UP, {0x26}},
    {SDL_SCANCODE_NUMLOCKCLEAR, {0x90}},  {SDL_SCANCODE_KP_DIVIDE, {0x6F}},
    {SDL_SCANCODE_KP_MULTIPLY, {0x6A}},   {SDL_SCANCODE_KP_MINUS, {0x6D}},
    {SDL_SCANCODE_KP_PLUS, {0x6B}},       {SDL_SCANCODE_KP_ENTER, {0x0D}},
    // Keypad digits keep their keypad codes whatever the Num Lock state, so a seat bound to the
    // keypad keeps flying when Num Lock is off.
    {SDL_SCANCODE_KP_1, {0x61}},          {SDL_SCANCODE_KP_2, {0x62}},
    {SDL_SCANCODE_KP_3, {0x63}},          {SDL_SCANCODE_KP_4, {0x64}},
    {SDL_SCANCODE_KP_5, {0x65}},          {SDL_SCANCODE_KP_6, {0x66}},
    {SDL_SCANCODE_KP_7, {0x67}},          {SDL_SCANCODE_KP_8, {0x68}},
    {SDL_SCANCODE_KP_9, {0x69}},          {SDL_SCANCODE_KP_0, {0x60}},
    {SDL_SCANCODE_KP_PERIOD, {0x6E}},     {SDL_SCANCODE_APPLICATION, {0x5D}},
    {SDL_SCANCODE_MENU, {0x5D}},          {SDL_SCANCODE_SELECT, {0x29}},
    {SDL_SCANCODE_CLEAR, {0x0C}},         {SDL_SCANCODE_HELP, {0x2F}},
    {SDL_SCANCODE_LCTRL, {0x11, 0xA2}},   {SDL_SCANCODE_RCTRL, {0x11, 0xA3}},
    {SDL_SCANCODE_LSHIFT, {0x10, 0xA0}},  {SDL_SCANCODE_RSHIFT, {0x10, 0xA1}},
    {SDL_SCANCODE_LALT, {0x12, 0xA4}},    {SDL_SCANCODE_RALT, {0x12, 0xA5}},
    {SDL_SCANCODE_LGUI, {0x5B}},          {SDL_SCANCODE_RGUI, {0x5C}},
};

using PositionTable = std::array<KeyCodes, SDL_NUM_SCANCODES>;

constexpr PositionTable BuildPositionTable() {
  PositionTable table{};
  for (int i = 0; i < 26; ++i) table[SDL_SCANCODE_A + i] = {static_cast<uint8_t>('A' + i)};
  // The digit row runs 1..9 then 0.
  for (int i = 0; i < 9; ++i) table[SDL_SCANCODE_1 + i] = {static_cast<uint8_t>('1' + i)};
  table[SDL_SCANCODE_0] = {'0'};
  for (int i = 0; i < 12; ++i) table[SDL_SCANCODE_F1 + i] = {static_cast<uint8_t>(0x70 + i)};
  for (int i = 0; i < 12; ++i) table[SDL_SCANCODE_F13 + i] = {static_cast<uint8_t>(0x7C + i)};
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
