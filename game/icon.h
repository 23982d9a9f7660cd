// icon.h: the game window's icon, the program's own picture built into it.
#pragma once

#include "platform/window.h"

// A 32 x 32 picture: a side view of a small aircraft on a round patch of sky.
platform::IconImage MainIcon();
