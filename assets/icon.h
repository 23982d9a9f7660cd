// icon.h: the programs' icon (the game window's and the settings window's), a picture built in.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window.h"

// A 32 x 32 picture: a side view of a small aircraft on a round patch of sky.
platform::IconImage MainIcon();
// The same picture at `size` x `size` (size > 0), 0xAARRGGBB row by row: the desktop's icons.
std::vector<uint32_t> MainIconPixels(int size);
