// showing_scissor.h: confines a textured quad's fill to the pixels where its picture can show.
//
// Clouds, puffs, sparks and rings are squares whose pictures are transparent over much of their
// area, and they are blended by their alpha, so those pixels cost fill and change nothing. The
// scissor box leaves the quad and its rasterisation as they were and only skips whole pixels
// outside the showing area's projection, so the picture stays the same to the bit.
#pragma once

#include "assets/textures.h"

enum class QuadPlane { kXY, kXZ };

class ShowingScissor {
 public:
  // For a quad in the current model-view frame whose texture coordinates run from (0, 0) at
  // (a0, b0) to (1, 1) at (a1, b1): in the x-y plane (a, b) = (x, y), in the x-z plane (x, z).
  // A whole area, or one whose corners do not all lie in front of the eye, confines nothing.
  ShowingScissor(const TexCoordRect& area, QuadPlane plane, float a0, float b0, float a1, float b1);
  ~ShowingScissor();
  ShowingScissor(const ShowingScissor&) = delete;
  ShowingScissor& operator=(const ShowingScissor&) = delete;

 private:
  bool on_ = false;
};
