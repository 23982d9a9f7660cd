// keyboard.h: the 256-byte keyboard snapshot indexed by Windows virtual-key codes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace platform {

// One byte per virtual-key code. A pressed key holds 0x80, so "above 127" means pressed, as the
// game's input code and the bot key bytes expect; every other byte is 0.
using KeyboardSnapshot = std::array<uint8_t, 256>;
constexpr uint8_t kKeyPressed = 0x80;

// A keyboard layout: the key code the layout gives a scancode (SDL's values, carried as int so that
// callers never include SDL). Letters come back as 'a'..'z', digits as '0'..'9'. A null layout
// means "position only".
using KeyLayout = int (*)(int scancode);

// The layout the system uses now.
int CurrentLayoutKey(int scancode);

// Fills `out` from SDL's key state through the current layout. It pumps no events: the window's
// event loop keeps that state current, and reading it here twice in one frame gives the same bytes.
void ReadKeyboardSnapshot(KeyboardSnapshot& out);

// Tests substitute the keyboard to press keys frame by frame: the source fills a cleared snapshot.
// An empty function restores the real keyboard.
void SetKeyboardSource(std::function<void(KeyboardSnapshot&)> source);

// The work of ReadKeyboardSnapshot without a keyboard: `state` holds `count` bytes indexed by
// scancode, non-zero for a key that is down. Letter and digit keys take their code from the
// character they type on `layout`; every other key from its position. Either Shift sets 0x10 and
// its own 0xA0/0xA1, either Ctrl 0x11 and 0xA2/0xA3, either Alt 0x12 and 0xA4/0xA5.
KeyboardSnapshot SnapshotFromScancodes(const uint8_t* state, int count, KeyLayout layout);

// The code of one key as a key message carries it (a key release names one key): Shift, Ctrl and
// Alt give their generic 0x10, 0x11, 0x12 for either side. 0 for a key without a code or a
// scancode out of range.
uint8_t VirtualKeyFromScancode(int scancode);
uint8_t VirtualKeyFromScancode(int scancode, KeyLayout layout);

}  // namespace platform
