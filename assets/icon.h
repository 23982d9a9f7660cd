// icon.h: the programs' icon (the game window's and the settings window's), a picture built in.
#pragma once

#include "platform/window.h"

// A 32 x 32 picture: a side view of a small aircraft on a round patch of sky.
platform::IconImage MainIcon();
