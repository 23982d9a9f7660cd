// showing_fill.h: draws a textured quad filling only the pixels where its picture can show.
//
// Clouds, puffs, sparks, rings and glows are squares whose pictures are transparent, or black and
// added, over much of their area, so those pixels cost fill and change nothing. The quad is sent as
// it is, and scissor boxes only skip whole pixels outside the picture's ShowingShape: the pixels
// inside are rasterised exactly as they would be without them, so the picture stays the same to the
// bit. A quad lying square to the screen at one depth (a cloud, a blast's glow) is drawn in bands,
// each box fitted to the rows of the picture it covers; any other gets one box around the shape.
#pragma once

#include <functional>

#include "assets/textures.h"

// A textured quad as its texture coordinates lie on it, in the current model-view frame: the point
// where (s, t) = (0, 0), and the steps from there to (1, 0) and to (0, 1).
struct TexturedQuad {
  float origin[3];
  float s_step[3];
  float t_step[3];
  // (0, 0) at (a0, b0) and (1, 1) at (a1, b1), in the x-y plane or in the x-z plane.
  static TexturedQuad InXY(float a0, float b0, float a1, float b1);
  static TexturedQuad InXZ(float a0, float b0, float a1, float b1);
};

// Runs `draw`, which sends the quad's geometry, once for each scissor box; the scissor test is off
// again afterwards. A shape that shows everywhere, and a quad reaching behind the eye, are drawn
// once without a box.
void DrawShowing(const ShowingShape& shape, PictureBlend blend, const TexturedQuad& quad,
                 const std::function<void()>& draw);
