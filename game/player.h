// player.h: one aircraft of a match, its whole state held in the plug-in record.
#pragma once

#include <cstdint>

#include "kestrix_bot.h"

class TPlayer {
 public:
  // Creates the aircraft of one seat, standing at its start: direction +1 or -1 (the sign of the
  // pitch controls), the spawn point and heading, the unused yaw (0 or 180), the seat colour
  // (0x00BBGGRR) and the seat index. The projectile slots start as 0xFF bytes, so an unused
  // slot's Type reads -1, and IsBot stays 0 until the match start marks the seat.
  TPlayer(int32_t direction, float start_x, float start_y, float start_angle, float start_yaw,
          int32_t color, int32_t seat);

  // Puts the aircraft back at its start, alive, on the ground with the engine off and the gun
  // selected. Lives, frags, ammunition, the fire interval, the hit streak, the projectile list and
  // the engine channel are left alone. A full reset also zeroes the debris records up to and
  // including DebrisLast, which then reads 0, not -1: the caller of a full reset sets it to -1
  // itself when it wants "no debris" (creation and respawn do).
  void Reset(bool full);

  bool IsBot() const { return Rec.IsBot != 0; }

  // The record is the aircraft's only data: input mapping and the HUD read and write it directly,
  // and a plug-in receives it byte for byte.
  TPlayerRecord Rec;
};
