// virtual_keys.h: the Windows virtual-key codes that the game's settings file stores, by name, in
// one place for both programs: the game turns SDL's keys into them, the settings program turns
// Qt's and X11's, and each reads and writes them as stored.
//
// A letter key's code is its upper-case ASCII letter ('A'..'Z') and a digit key's its ASCII digit
// ('0'..'9'); every other key has a name here.
#pragma once

#include <array>
#include <cstdint>

namespace vk {

inline constexpr uint8_t kCancel = 0x03;
inline constexpr uint8_t kBackspace = 0x08;
inline constexpr uint8_t kTab = 0x09;
inline constexpr uint8_t kClear = 0x0C;
inline constexpr uint8_t kEnter = 0x0D;
// Either Shift, Ctrl or Alt; the game binds these, so both sides press them.
inline constexpr uint8_t kShift = 0x10;
inline constexpr uint8_t kControl = 0x11;
inline constexpr uint8_t kAlt = 0x12;
inline constexpr uint8_t kPause = 0x13;
inline constexpr uint8_t kCapsLock = 0x14;
inline constexpr uint8_t kEscape = 0x1B;
inline constexpr uint8_t kSpace = 0x20;
inline constexpr uint8_t kPageUp = 0x21;
inline constexpr uint8_t kPageDown = 0x22;
inline constexpr uint8_t kEnd = 0x23;
inline constexpr uint8_t kHome = 0x24;
inline constexpr uint8_t kLeft = 0x25;
inline constexpr uint8_t kUp = 0x26;
inline constexpr uint8_t kRight = 0x27;
inline constexpr uint8_t kDown = 0x28;
inline constexpr uint8_t kSelect = 0x29;
inline constexpr uint8_t kPrintScreen = 0x2C;
inline constexpr uint8_t kInsert = 0x2D;
inline constexpr uint8_t kDelete = 0x2E;
inline constexpr uint8_t kHelp = 0x2F;
inline constexpr uint8_t kLeftWindows = 0x5B;
inline constexpr uint8_t kRightWindows = 0x5C;
inline constexpr uint8_t kApps = 0x5D;  // the Menu key
// The keypad: digits kNumpad0 + 0..9, then its operators.
inline constexpr uint8_t kNumpad0 = 0x60;
inline constexpr uint8_t kNumpadMultiply = 0x6A;
inline constexpr uint8_t kNumpadAdd = 0x6B;
inline constexpr uint8_t kNumpadSubtract = 0x6D;
inline constexpr uint8_t kNumpadDecimal = 0x6E;
inline constexpr uint8_t kNumpadDivide = 0x6F;
// F1 to F24 run on from kF1.
inline constexpr uint8_t kF1 = 0x70;
inline constexpr uint8_t kF2 = 0x71;
inline constexpr uint8_t kF13 = 0x7C;
inline constexpr uint8_t kNumLock = 0x90;
inline constexpr uint8_t kScrollLock = 0x91;
// Each side of a modifier, set besides the generic code above.
inline constexpr uint8_t kLeftShift = 0xA0;
inline constexpr uint8_t kRightShift = 0xA1;
inline constexpr uint8_t kLeftControl = 0xA2;
inline constexpr uint8_t kRightControl = 0xA3;
inline constexpr uint8_t kLeftAlt = 0xA4;
inline constexpr uint8_t kRightAlt = 0xA5;
// The punctuation keys, named after what they type on a US keyboard.
inline constexpr uint8_t kSemicolon = 0xBA;
inline constexpr uint8_t kEquals = 0xBB;
inline constexpr uint8_t kComma = 0xBC;
inline constexpr uint8_t kMinus = 0xBD;
inline constexpr uint8_t kPeriod = 0xBE;
inline constexpr uint8_t kSlash = 0xBF;
inline constexpr uint8_t kGrave = 0xC0;
inline constexpr uint8_t kLeftBracket = 0xDB;
inline constexpr uint8_t kBackslash = 0xDC;
inline constexpr uint8_t kRightBracket = 0xDD;
inline constexpr uint8_t kApostrophe = 0xDE;
inline constexpr uint8_t kExtraBackslash = 0xE2;  // the key left of Z on European keyboards

// The keys the game keeps for itself, whatever a player binds: Escape for the menu, Pause, and F1
// and F2 for the volume. The settings program gives them no name, so none can be bound.
inline constexpr std::array<uint8_t, 4> kReservedByTheGame = {kEscape, kPause, kF1, kF2};

}  // namespace vk
