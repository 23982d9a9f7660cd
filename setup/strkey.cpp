// strkey.cpp: key names by virtual-key code, and Qt key events turned into those codes.
#include "setup/strkey.h"

#include <linux/input-event-codes.h>

#include <Qt>

#include "platform/virtual_keys.h"

namespace strkey {
namespace {

// Every entry is an empty string until BuildKeyNames assigns the table, so KeyName returns "" for
// every code before then.
KeyNameTable g_names;

// What a system with key names of its own would call each key: the base of the table before the
// fixed names go over it. Codes without an entry have no key on a PC keyboard (mouse buttons,
// IME and OEM-specific codes) and stay empty, so they cannot be bound.
KeyNameTable SystemNames() {
  // Codes not assigned below keep empty strings. Letters go in lower case, so 'A' gets "a" here
  // and "A" only after BuildKeyNames upper-cases the table.
  KeyNameTable t;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = std::string(1, static_cast<char>(c - 'A' + 'a'));
  for (int c = '0'; c <= '9'; ++c) t[c] = std::string(1, static_cast<char>(c));
  // Both loops count on consecutive codes: kNumpad0 + 3 is named "num 3", and kF1 + 11 is named
  // "F12".
  for (int i = 0; i < 10; ++i) t[vk::kNumpad0 + i] = "num " + std::to_string(i);
  for (int i = 0; i < 24; ++i) t[vk::kF1 + i] = "F" + std::to_string(i + 1);
  t[vk::kBackspace] = "Backspace";
  t[vk::kTab] = "Tab";
  t[vk::kEnter] = "Enter";
  t[vk::kShift] = "Shift";
  t[vk::kControl] = "Ctrl";
  t[vk::kAlt] = "Alt";
  t[vk::kPause] = "Pause";
  t[vk::kCapsLock] = "Caps Lock";
  t[vk::kEscape] = "Esc";
  t[vk::kSpace] = "Space";
  // The editing and arrow keys share their scan codes with the keypad; a system asked by scan code
  // names them after the keypad, which is why the fixed names below replace them.
  t[vk::kPageUp] = "Num 9";
  t[vk::kPageDown] = "Num 3";
  t[vk::kEnd] = "Num 1";
  t[vk::kHome] = "Num 7";
  t[vk::kLeft] = "Num 4";
  t[vk::kUp] = "Num 8";
  t[vk::kRight] = "Num 6";
  t[vk::kDown] = "Num 2";
  t[vk::kPrintScreen] = "Prnt Scrn";
  t[vk::kInsert] = "Num 0";
  t[vk::kDelete] = "Num Del";
  t[vk::kNumpadMultiply] = "Num *";
  t[vk::kNumpadAdd] = "Num +";
  t[vk::kNumpadSubtract] = "Num -";
  t[vk::kNumpadDecimal] = "Num Del";
  t[vk::kNumpadDivide] = "/";
  t[vk::kNumLock] = "Pause";
  t[vk::kScrollLock] = "Scroll Lock";
  t[vk::kLeftShift] = "Shift";
  t[vk::kRightShift] = "Right Shift";
  t[vk::kLeftControl] = "Ctrl";
  t[vk::kRightControl] = "Right Ctrl";
  t[vk::kLeftAlt] = "Alt";
  t[vk::kRightAlt] = "Right Alt";
  t[vk::kSemicolon] = ";";
  t[vk::kEquals] = "=";
  t[vk::kComma] = ",";
  t[vk::kMinus] = "-";
  t[vk::kPeriod] = ".";
  t[vk::kSlash] = "/";
  t[vk::kGrave] = "`";
  t[vk::kLeftBracket] = "[";
  t[vk::kBackslash] = "\\";
  t[vk::kRightBracket] = "]";
  t[vk::kApostrophe] = "'";
  t[vk::kExtraBackslash] = "<>";
  return t;
}

// A uint8_t code can index any of the table's 256 entries, so no fixed name can fall outside it.
struct FixedName {
  uint8_t code;
  const char* name;
};

// Applied in this order over the system's names; then the keys the game keeps for itself lose
// theirs, so they can never be bound.
constexpr FixedName kFixedNames[] = {
    {vk::kCancel, "CANCEL"}, {vk::kClear, "CLEAR"}, {vk::kSpace, "SPACE"},
    {vk::kPageUp, "PGUP"},   {vk::kPageDown, "PGDN"},  {vk::kEnd, "END"},   {vk::kHome, "HOME"}, {vk::kLeft, "LEFT"},
    {vk::kUp, "UP"},     {vk::kRight, "RIGHT"}, {vk::kDown, "DOWN"},  {vk::kSelect, "SELECT"}, {vk::kInsert, "INS"},
    {vk::kDelete, "DEL"},    {vk::kLeftWindows, "LWIN"},  {vk::kRightWindows, "RWIN"},  {vk::kApps, "APPS"}, {vk::kNumpadDivide, "NUM /"},
    {vk::kNumLock, "NUMLOCK"},
};

// Physical keys by Linux input code, as the game's snapshot places them.
uint8_t VirtualKeyByPosition(uint32_t evdev) {
  // Left and right Shift, Ctrl and Alt all give the generic codes, and keypad Enter gives kEnter,
  // so those pairs cannot be told apart by code.
  switch (evdev) {
    case KEY_ESC: return vk::kEscape;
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
    case KEY_MINUS: return vk::kMinus;
    case KEY_EQUAL: return vk::kEquals;
    case KEY_BACKSPACE: return vk::kBackspace;
    case KEY_TAB: return vk::kTab;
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
    case KEY_LEFTBRACE: return vk::kLeftBracket;
    case KEY_RIGHTBRACE: return vk::kRightBracket;
    case KEY_ENTER: return vk::kEnter;
    case KEY_LEFTCTRL: return vk::kControl;
    case KEY_A: return 'A';
    case KEY_S: return 'S';
    case KEY_D: return 'D';
    case KEY_F: return 'F';
    case KEY_G: return 'G';
    case KEY_H: return 'H';
    case KEY_J: return 'J';
    case KEY_K: return 'K';
    case KEY_L: return 'L';
    case KEY_SEMICOLON: return vk::kSemicolon;
    case KEY_APOSTROPHE: return vk::kApostrophe;
    case KEY_GRAVE: return vk::kGrave;
    case KEY_LEFTSHIFT: return vk::kShift;
    case KEY_BACKSLASH: return vk::kBackslash;
    case KEY_Z: return 'Z';
    case KEY_X: return 'X';
    case KEY_C: return 'C';
    case KEY_V: return 'V';
    case KEY_B: return 'B';
    case KEY_N: return 'N';
    case KEY_M: return 'M';
    case KEY_COMMA: return vk::kComma;
    case KEY_DOT: return vk::kPeriod;
    case KEY_SLASH: return vk::kSlash;
    case KEY_RIGHTSHIFT: return vk::kShift;
    case KEY_KPASTERISK: return vk::kNumpadMultiply;
    case KEY_LEFTALT: return vk::kAlt;
    case KEY_SPACE: return vk::kSpace;
    case KEY_CAPSLOCK: return vk::kCapsLock;
    case KEY_F1: return vk::kF1;
    case KEY_F2: return vk::kF2;
    // From F3 on, each function key is an offset from kF1, the same consecutive run that
    // SystemNames names.
    case KEY_F3: return vk::kF1 + 2;
    case KEY_F4: return vk::kF1 + 3;
    case KEY_F5: return vk::kF1 + 4;
    case KEY_F6: return vk::kF1 + 5;
    case KEY_F7: return vk::kF1 + 6;
    case KEY_F8: return vk::kF1 + 7;
    case KEY_F9: return vk::kF1 + 8;
    case KEY_F10: return vk::kF1 + 9;
    case KEY_NUMLOCK: return vk::kNumLock;
    case KEY_SCROLLLOCK: return vk::kScrollLock;
    case KEY_KP7: return vk::kNumpad0 + 7;
    case KEY_KP8: return vk::kNumpad0 + 8;
    case KEY_KP9: return vk::kNumpad0 + 9;
    case KEY_KPMINUS: return vk::kNumpadSubtract;
    case KEY_KP4: return vk::kNumpad0 + 4;
    case KEY_KP5: return vk::kNumpad0 + 5;
    case KEY_KP6: return vk::kNumpad0 + 6;
    case KEY_KPPLUS: return vk::kNumpadAdd;
    case KEY_KP1: return vk::kNumpad0 + 1;
    case KEY_KP2: return vk::kNumpad0 + 2;
    case KEY_KP3: return vk::kNumpad0 + 3;
    case KEY_KP0: return vk::kNumpad0;
    case KEY_KPDOT: return vk::kNumpadDecimal;
    case KEY_102ND: return vk::kExtraBackslash;
    case KEY_F11: return vk::kF1 + 10;
    case KEY_F12: return vk::kF1 + 11;
    case KEY_KPENTER: return vk::kEnter;
    case KEY_RIGHTCTRL: return vk::kControl;
    case KEY_KPSLASH: return vk::kNumpadDivide;
    case KEY_SYSRQ: return vk::kPrintScreen;
    case KEY_RIGHTALT: return vk::kAlt;
    case KEY_HOME: return vk::kHome;
    case KEY_UP: return vk::kUp;
    case KEY_PAGEUP: return vk::kPageUp;
    case KEY_LEFT: return vk::kLeft;
    case KEY_RIGHT: return vk::kRight;
    case KEY_END: return vk::kEnd;
    case KEY_DOWN: return vk::kDown;
    case KEY_PAGEDOWN: return vk::kPageDown;
    case KEY_INSERT: return vk::kInsert;
    case KEY_DELETE: return vk::kDelete;
    case KEY_PAUSE: return vk::kPause;
    case KEY_LEFTMETA: return vk::kLeftWindows;
    case KEY_RIGHTMETA: return vk::kRightWindows;
    case KEY_COMPOSE: return vk::kApps;
    default: break;
  }
  // F13 to F24 are a contiguous run of input codes, so the offset from KEY_F13 gives the matching
  // offset from kF13.
  if (evdev >= KEY_F13 && evdev <= KEY_F24) return static_cast<uint8_t>(vk::kF13 + (evdev - KEY_F13));
  // Zero tells VirtualKeyFromQt that the position is unknown and Qt's key should be tried instead.
  return 0;
}

// Keys by Qt's name for them, where the platform gives no position (Qt's offscreen platform, and
// synthetic events). The keypad's digits and editing keys are told apart by the keypad flag.
uint8_t VirtualKeyByQtKey(int key, bool keypad) {
  // With the keypad flag, Qt's Key_5 becomes kNumpad0 + 5; without it, it becomes the character
  // '5'.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    return static_cast<uint8_t>(keypad ? vk::kNumpad0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0));
  }
  // Qt numbers F1 to F24 consecutively, so Key_F7 becomes kF1 + 6.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<uint8_t>(vk::kF1 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Escape: return vk::kEscape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vk::kTab;
    case Qt::Key_Backspace: return vk::kBackspace;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::kEnter;
    // With the keypad flag, the editing and arrow keys become the digit on the same keypad key:
    // Home gives 7, Up 8, PageUp 9, Left 4, Clear 5, and so on.
    case Qt::Key_Insert: return keypad ? vk::kNumpad0 : vk::kInsert;
    case Qt::Key_Delete: return keypad ? vk::kNumpadDecimal : vk::kDelete;
    case Qt::Key_Pause: return vk::kPause;
    case Qt::Key_Print:
    case Qt::Key_SysReq: return vk::kPrintScreen;
    case Qt::Key_Clear: return keypad ? vk::kNumpad0 + 5 : vk::kClear;
    case Qt::Key_Home: return keypad ? vk::kNumpad0 + 7 : vk::kHome;
    case Qt::Key_End: return keypad ? vk::kNumpad0 + 1 : vk::kEnd;
    case Qt::Key_Left: return keypad ? vk::kNumpad0 + 4 : vk::kLeft;
    case Qt::Key_Up: return keypad ? vk::kNumpad0 + 8 : vk::kUp;
    case Qt::Key_Right: return keypad ? vk::kNumpad0 + 6 : vk::kRight;
    case Qt::Key_Down: return keypad ? vk::kNumpad0 + 2 : vk::kDown;
    case Qt::Key_PageUp: return keypad ? vk::kNumpad0 + 9 : vk::kPageUp;
    case Qt::Key_PageDown: return keypad ? vk::kNumpad0 + 3 : vk::kPageDown;
    case Qt::Key_Shift: return vk::kShift;
    case Qt::Key_Control: return vk::kControl;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return vk::kAlt;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return vk::kLeftWindows;
    case Qt::Key_Super_R: return vk::kRightWindows;
    case Qt::Key_Menu: return vk::kApps;
    case Qt::Key_CapsLock: return vk::kCapsLock;
    case Qt::Key_NumLock: return vk::kNumLock;
    case Qt::Key_ScrollLock: return vk::kScrollLock;
    case Qt::Key_Space: return vk::kSpace;
    // Off the keypad, '*' and '+' have no code in this mapping and give 0.
    case Qt::Key_Asterisk: return keypad ? vk::kNumpadMultiply : 0;
    case Qt::Key_Plus: return keypad ? vk::kNumpadAdd : 0;
    case Qt::Key_Minus: return keypad ? vk::kNumpadSubtract : vk::kMinus;
    case Qt::Key_Period: return keypad ? vk::kNumpadDecimal : vk::kPeriod;
    // A keypad comma counts as the keypad's decimal key, the same as a keypad period.
    case Qt::Key_Comma: return keypad ? vk::kNumpadDecimal : vk::kComma;
    case Qt::Key_Slash: return keypad ? vk::kNumpadDivide : vk::kSlash;
    case Qt::Key_Semicolon: return vk::kSemicolon;
    case Qt::Key_Equal: return vk::kEquals;
    case Qt::Key_BracketLeft: return vk::kLeftBracket;
    case Qt::Key_Backslash: return vk::kBackslash;
    case Qt::Key_BracketRight: return vk::kRightBracket;
    case Qt::Key_QuoteLeft: return vk::kGrave;
    case Qt::Key_Apostrophe: return vk::kApostrophe;
    default: return 0;
  }
}

}  // namespace

// Each byte is compared unsigned. For example, 'q' (0x71) becomes 'Q' (0x51), 0xE0 becomes 0xC0
// and 0xFF becomes 0xDF. Bytes from 0x80 to 0xDF, digits and punctuation are left as they are.
std::string UpperCaseCp1251(std::string text) {
  for (char& ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if ((b >= 'a' && b <= 'z') || b >= 0xE0) ch = static_cast<char>(b - 0x20);
  }
  return text;
}

void BuildKeyNames() {
  KeyNameTable names = SystemNames();
  // Only the system names are upper-cased; the fixed names applied next are already written in
  // capitals.
  for (std::string& name : names) name = UpperCaseCp1251(name);
  // Each code appears once in kFixedNames and each entry overwrites the system name for its code.
  // For example, kPageUp's "NUM 9" becomes "PGUP", and kNumLock's "PAUSE" becomes "NUMLOCK".
  for (const FixedName& fixed : kFixedNames) names[fixed.code] = fixed.name;
  // Cleared after the fixed names are applied, so no fixed name can give a reserved key a name
  // again.
  for (uint8_t reserved : vk::kReservedByTheGame) names[reserved].clear();
  // The table is built in a local and assigned at once. Running BuildKeyNames again rebuilds the
  // same table.
  g_names = names;
}

// A uint8_t cannot exceed 255, so no bounds check is needed. The returned reference points into
// g_names and stays valid, but a later BuildKeyNames overwrites its contents.
const std::string& KeyName(uint8_t code) { return g_names[code]; }

const KeyNameTable& KeyNames() { return g_names; }

// Three lookups are tried in turn: Latin letters by Qt key, then the physical position, then Qt's
// key with the keypad flag.
uint8_t VirtualKeyFromQt(const QtKeyEvent& event) {
  // Letters follow the layout, as the game reads them; Qt already names a letter key by the Latin
  // capital it types.
  if (event.key >= Qt::Key_A && event.key <= Qt::Key_Z) return static_cast<uint8_t>(event.key);
  // X11 keycodes are the kernel's input codes moved up by 8.
  if (event.nativeScanCode > 8) {
    // The check above skips 0 (no scan code) and keeps the subtraction from going below zero. For
    // example, X11 keycode 9 becomes input code 1.
    const uint8_t byPosition = VirtualKeyByPosition(event.nativeScanCode - 8);
    // A position the switch does not know yields 0 and falls through to the lookup by Qt's key.
    if (byPosition != 0) return byPosition;
  }
  return VirtualKeyByQtKey(event.key, event.keypad);
}

}  // namespace strkey
