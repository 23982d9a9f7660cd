// clouds.h: the layer of soft clouds drifting from right to left behind the aircraft.
#pragma once

#include <array>
#include <cstdint>

#include "assets/textures.h"

// Pure decoration: nothing collides with a cloud. The world tops the layer up and moves it while a
// match runs and draws it every game frame. Adding a cloud draws four random numbers, so the layer
// is part of a match's random sequence.
class TClouds {
 public:
  struct Cloud {
    float X = 0;   // left edge
    float Y = 0;   // bottom edge
    float VX = 0;  // per tick, negative
    int32_t Picture = 0;  // 0 or 1: cloud0 or cloud1
  };
  static constexpr int32_t kCapacity = 7;

  // Appends one cloud just beyond the right edge of the view; a full layer takes none.
  void AddCloud();
  // Deletes cloud `index`; the later ones move down by one.
  void RemoveCloud(int32_t index);
  // Moves every cloud by the frame step `dt`; one that has left the view is replaced by a new one
  // at the end of the list.
  void Move(float dt);
  // Draws the layer additively, without depth test; `cloud_textures` holds the two cloud pictures
  // and `shapes` where they can show.
  void Draw(const uint32_t* cloud_textures, const ShowingShape* const* shapes) const;
  void Empty() { Count = 0; }

  std::array<Cloud, kCapacity> CloudList{};
  int32_t Count = 0;
};
