// strkey.h: the names of the 256 virtual-key codes shown in the key fields, and the way Qt's key
// events become those codes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace strkey {

// Names in Windows-1251, upper-case; an empty name marks a key that cannot be bound.
using KeyNameTable = std::array<std::string, 256>;

// Fills the table once; the settings window calls it before it first shows a binding.
void BuildKeyNames();
// The name of the code's low byte; empty until BuildKeyNames has run.
const std::string& KeyName(uint8_t code);
// The whole table, for those who need to look at it.
const KeyNameTable& KeyNames();

// Upper-cases Windows-1251 text the way key names are: a-z and the small Cyrillic letters
// 0xE0-0xFF lose 0x20; every other byte stays.
std::string UpperCaseCp1251(std::string text);

// Qt's view of one key event, reduced to what the mapping needs.
struct QtKeyEvent {
  int key = 0;                 // Qt::Key
  bool keypad = false;         // Qt::KeypadModifier
  uint32_t nativeScanCode = 0;  // the X11 keycode (evdev + 8) under xcb; 0 where there is none
};

// The virtual-key code the game's keyboard snapshot gives the same physical key: Latin letters by
// the character the layout types, every other key by its position when the platform tells the
// position (X11), else by Qt's key. Shift, Ctrl and Alt come back as the generic 0x10, 0x11 and
// 0x12 for either side. 0 for a key without a code.
uint8_t VirtualKeyFromQt(const QtKeyEvent& event);

}  // namespace strkey
