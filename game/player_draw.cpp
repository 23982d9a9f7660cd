// player_draw.cpp: drawing an aircraft and its projectiles.
#include "game/player.h"

// The aircraft's drawing comes with the rendering of the match; until then an aircraft leaves no
// mark on the picture and draws no random numbers.
void TPlayer::Draw() {}
