// strkey.cpp: key names by virtual-key code, and Qt key events turned into those codes.
#include "setup/strkey.h"

#include <linux/input-event-codes.h>

#include <Qt>

#include "platform/virtual_keys.h"

namespace strkey {
namespace {

KeyNameTable g_names;

// What a system with key names of its own would call each key: the base of the table before the
// fixed names go over it. Codes without an entry have no key on a PC keyboard (mouse buttons,
// IME and OEM-specific codes) and stay empty, so they cannot be bound.
KeyNameTable SystemNames() {
  KeyNameTable t;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = std::string(1, static_cast<char>(c - 'A' + 'a'));
  for (int c = '0'; c <= '9'; ++c) t[c] = std::string(1, static_cast<char>(c));
  for (int i = 0; i < 10; ++i) t[0x60 + i] = "num " + std::to_string(i);
  for (int i = 0; i < 24; ++i) t[0x70 + i] = "F" + std::to_string(i + 1);
  t[0x08] = "Backspace";
  t[0x09] = "Tab";
  t[0x0D] = "Enter";
  t[0x10] = "Shift";
  t[0x11] = "Ctrl";
  t[0x12] = "Alt";
  t[0x13] = "Pause";
  t[0x14] = "Caps Lock";
  t[0x1B] = "Esc";
  t[0x20] = "Space";
  // The editing and arrow keys share their scan codes with the keypad; a system asked by scan code
  // names them after the keypad, which is why the fixed names below replace them.
  t[0x21] = "Num 9";
  t[0x22] = "Num 3";
  t[0x23] = "Num 1";
  t[0x24] = "Num 7";
  t[0x25] = "Num 4";
  t[0x26] = "Num 8";
  t[0x27] = "Num 6";
  t[0x28] = "Num 2";
  t[0x2C] = "Prnt Scrn";
  t[0x2D] = "Num 0";
  t[0x2E] = "Num Del";
  t[0x6A] = "Num *";
  t[0x6B] = "Num +";
  t[0x6D] = "Num -";
  t[0x6E] = "Num Del";
  t[0x6F] = "/";
  t[0x90] = "Pause";
  t[0x91] = "Scroll Lock";
  t[0xA0] = "Shift";
  t[0xA1] = "Right Shift";
  t[0xA2] = "Ctrl";
  t[0xA3] = "Right Ctrl";
  t[0xA4] = "Alt";
  t[0xA5] = "Right Alt";
  t[0xBA] = ";";
  t[0xBB] = "=";
  t[0xBC] = ",";
  t[0xBD] = "-";
  t[0xBE] = ".";
  t[0xBF] = "/";
  t[0xC0] = "`";
  t[0xDB] = "[";
  t[0xDC] = "\\";
  t[0xDD] = "]";
  t[0xDE] = "'";
  t[0xE2] = "<>";
  return t;
}

struct FixedName {
  uint8_t code;
  const char* name;
};

// Applied in this order over the system's names; then the keys the game keeps for itself lose
// theirs, so they can never be bound.
constexpr FixedName kFixedNames[] = {
    {0x03, "CANCEL"}, {0x0C, "CLEAR"}, {0x20, "SPACE"},
    {0x21, "PGUP"},   {0x22, "PGDN"},  {0x23, "END"},   {0x24, "HOME"}, {0x25, "LEFT"},
    {0x26, "UP"},     {0x27, "RIGHT"}, {0x28, "DOWN"},  {0x29, "SELECT"}, {0x2D, "INS"},
    {0x2E, "DEL"},    {0x5B, "LWIN"},  {0x5C, "RWIN"},  {0x5D, "APPS"}, {0x6F, "NUM /"},
    {0x90, "NUMLOCK"},
};

// Physical keys by Linux input code, as the game's snapshot places them.
uint8_t VirtualKeyByPosition(uint32_t evdev) {
  switch (evdev) {
    case KEY_ESC: return 0x1B;
    case KEY_1: return '1';
    case KEY_2: return '2';
    case KEY_3: return '3';
    case KEY_4: return '4';
    case KEY_5: return '5';
    case KEY_6: return '6';
    case KEY_7: return '7';
    case KEY_8: return '8';
    case KEY_9: return '9';
    case KEY_0: return '0';
    case KEY_MINUS: return 0xBD;
    case KEY_EQUAL: return 0xBB;
    case KEY_BACKSPACE: return 0x08;
    case KEY_TAB: return 0x09;
    case KEY_Q: return 'Q';
    case KEY_W: return 'W';
    case KEY_E: return 'E';
    case KEY_R: return 'R';
    case KEY_T: return 'T';
    case KEY_Y: return 'Y';
    case KEY_U: return 'U';
    case KEY_I: return 'I';
    case KEY_O: return 'O';
    case KEY_P: return 'P';
    case KEY_LEFTBRACE: return 0xDB;
    case KEY_RIGHTBRACE: return 0xDD;
    case KEY_ENTER: return 0x0D;
    case KEY_LEFTCTRL: return 0x11;
    case KEY_A: return 'A';
    case KEY_S: return 'S';
    case KEY_D: return 'D';
    case KEY_F: return 'F';
    case KEY_G: return 'G';
    case KEY_H: return 'H';
    case KEY_J: return 'J';
    case KEY_K: return 'K';
    case KEY_L: return 'L';
    case KEY_SEMICOLON: return 0xBA;
    case KEY_APOSTROPHE: return 0xDE;
    case KEY_GRAVE: return 0xC0;
    case KEY_LEFTSHIFT: return 0x10;
    case KEY_BACKSLASH: return 0xDC;
    case KEY_Z: return 'Z';
    case KEY_X: return 'X';
    case KEY_C: return 'C';
    case KEY_V: return 'V';
    case KEY_B: return 'B';
    case KEY_N: return 'N';
    case KEY_M: return 'M';
    case KEY_COMMA: return 0xBC;
    case KEY_DOT: return 0xBE;
    case KEY_SLASH: return 0xBF;
    case KEY_RIGHTSHIFT: return 0x10;
    case KEY_KPASTERISK: return 0x6A;
    case KEY_LEFTALT: return 0x12;
    case KEY_SPACE: return 0x20;
    case KEY_CAPSLOCK: return 0x14;
    case KEY_F1: return 0x70;
    case KEY_F2: return 0x71;
    case KEY_F3: return 0x72;
    case KEY_F4: return 0x73;
    case KEY_F5: return 0x74;
    case KEY_F6: return 0x75;
    case KEY_F7: return 0x76;
    case KEY_F8: return 0x77;
    case KEY_F9: return 0x78;
    case KEY_F10: return 0x79;
    case KEY_NUMLOCK: return 0x90;
    case KEY_SCROLLLOCK: return 0x91;
    case KEY_KP7: return 0x67;
    case KEY_KP8: return 0x68;
    case KEY_KP9: return 0x69;
    case KEY_KPMINUS: return 0x6D;
    case KEY_KP4: return 0x64;
    case KEY_KP5: return 0x65;
    case KEY_KP6: return 0x66;
    case KEY_KPPLUS: return 0x6B;
    case KEY_KP1: return 0x61;
    case KEY_KP2: return 0x62;
    case KEY_KP3: return 0x63;
    case KEY_KP0: return 0x60;
    case KEY_KPDOT: return 0x6E;
    case KEY_102ND: return 0xE2;
    case KEY_F11: return 0x7A;
    case KEY_F12: return 0x7B;
    case KEY_KPENTER: return 0x0D;
    case KEY_RIGHTCTRL: return 0x11;
    case KEY_KPSLASH: return 0x6F;
    case KEY_SYSRQ: return 0x2C;
    case KEY_RIGHTALT: return 0x12;
    case KEY_HOME: return 0x24;
    case KEY_UP: return 0x26;
    case KEY_PAGEUP: return 0x21;
    case KEY_LEFT: return 0x25;
    case KEY_RIGHT: return 0x27;
    case KEY_END: return 0x23;
    case KEY_DOWN: return 0x28;
    case KEY_PAGEDOWN: return 0x22;
    case KEY_INSERT: return 0x2D;
    case KEY_DELETE: return 0x2E;
    case KEY_PAUSE: return 0x13;
    case KEY_LEFTMETA: return 0x5B;
    case KEY_RIGHTMETA: return 0x5C;
    case KEY_COMPOSE: return 0x5D;
    default: break;
  }
  if (evdev >= KEY_F13 && evdev <= KEY_F24) return static_cast<uint8_t>(0x7C + (evdev - KEY_F13));
  return 0;
}

// Keys by Qt's name for them, where the platform gives no position (Qt's offscreen platform, and
// synthetic events). The keypad's digits and editing keys are told apart by the keypad flag.
uint8_t VirtualKeyByQtKey(int key, bool keypad) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    return static_cast<uint8_t>(keypad ? 0x60 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0));
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<uint8_t>(0x70 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Insert: return keypad ? 0x60 : 0x2D;
    case Qt::Key_Delete: return keypad ? 0x6E : 0x2E;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_Print:
    case Qt::Key_SysReq: return 0x2C;
    case Qt::Key_Clear: return keypad ? 0x65 : 0x0C;
    case Qt::Key_Home: return keypad ? 0x67 : 0x24;
    case Qt::Key_End: return keypad ? 0x61 : 0x23;
    case Qt::Key_Left: return keypad ? 0x64 : 0x25;
    case Qt::Key_Up: return keypad ? 0x68 : 0x26;
    case Qt::Key_Right: return keypad ? 0x66 : 0x27;
    case Qt::Key_Down: return keypad ? 0x62 : 0x28;
    case Qt::Key_PageUp: return keypad ? 0x69 : 0x21;
    case Qt::Key_PageDown: return keypad ? 0x63 : 0x22;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return 0x12;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return 0x5B;
    case Qt::Key_Super_R: return 0x5C;
    case Qt::Key_Menu: return 0x5D;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_Asterisk: return keypad ? 0x6A : 0;
    case Qt::Key_Plus: return keypad ? 0x6B : 0;
    case Qt::Key_Minus: return keypad ? 0x6D : 0xBD;
    case Qt::Key_Period: return keypad ? 0x6E : 0xBE;
    case Qt::Key_Comma: return keypad ? 0x6E : 0xBC;
    case Qt::Key_Slash: return keypad ? 0x6F : 0xBF;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_BracketLeft: return 0xDB;
    case Qt::Key_Backslash: return 0xDC;
    case Qt::Key_BracketRight: return 0xDD;
    case Qt::Key_QuoteLeft: return 0xC0;
    case Qt::Key_Apostrophe: return 0xDE;
    default: return 0;
  }
}

}  // namespace

std::string UpperCaseCp1251(std::string text) {
  for (char& ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if ((b >= 'a' && b <= 'z') || b >= 0xE0) ch = static_cast<char>(b - 0x20);
  }
  return text;
}

void BuildKeyNames() {
  KeyNameTable names = SystemNames();
  for (std::string& name : names) name = UpperCaseCp1251(name);
  for (const FixedName& fixed : kFixedNames) names[fixed.code] = fixed.name;
  for (uint8_t reserved : vk::kReservedByTheGame) names[reserved].clear();
  g_names = names;
}

const std::string& KeyName(uint8_t code) { return g_names[code]; }

const KeyNameTable& KeyNames() { return g_names; }

uint8_t VirtualKeyFromQt(const QtKeyEvent& event) {
  // Letters follow the layout, as the game reads them; Qt already names a letter key by the Latin
  // capital it types.
  if (event.key >= Qt::Key_A && event.key <= Qt::Key_Z) return static_cast<uint8_t>(event.key);
  // X11 keycodes are the kernel's input codes moved up by 8.
  if (event.nativeScanCode > 8) {
    const uint8_t byPosition = VirtualKeyByPosition(event.nativeScanCode - 8);
    if (byPosition != 0) return byPosition;
  }
  return VirtualKeyByQtKey(event.key, event.keypad);
}

}  // namespace strkey
