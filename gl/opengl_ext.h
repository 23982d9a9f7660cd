// opengl_ext.h: the rendering context, the fixed render state, display modes and glyph text.
//
// Both programs share this unit. The settings program links only the render-state part
// (kx_gl_state: ApplyDefaultRenderState, ResizeView, ClearFrame, IntToText), since its preview
// window and context belong to its widget toolkit; each program says how far its view reaches.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
struct Window;
}

// --- Both programs: the render state (kx_gl_state) ---------------------------------------------

// The state every drawing routine assumes: depth test, lighting with light 0, 2-D texturing,
// blending and colour material on, smooth shading. The blend factors are source alpha and
// destination alpha (not one minus source alpha); the game sets its own right afterwards.
void ApplyDefaultRenderState();

// Viewport and a 70-degree perspective for a width x height view reaching from 0.1 to
// far_distance; a height of 0 counts as 1. Leaves the model-view matrix current and reset.
void ResizeView(int32_t width, int32_t height, double far_distance);

// Clears colour and depth and resets the current (model-view) matrix.
void ClearFrame();

// For a run of textured draws in opaque white: the texels are taken as they are instead of
// multiplied by white, which leaves them as they are. Modulation comes back at the end.
class ReplaceTextureScope {
 public:
  ReplaceTextureScope();
  ~ReplaceTextureScope();
  ReplaceTextureScope(const ReplaceTextureScope&) = delete;
  ReplaceTextureScope& operator=(const ReplaceTextureScope&) = delete;
};

// Sphere-mapped texture coordinates from `texture` for the model drawing between the two calls;
// lighting goes off and is not switched back on by the end call.
void BeginEnvironmentMap(GLuint texture);
void EndEnvironmentMap();

// Moves from an aircraft's upright frame into one of its part placements of a model description:
// seven numbers, the position, the turns about x, y and z in degrees, and the scale.
void EnterPlacement(const double* placement);

// Decimal text of value: a leading "-" when negative, no leading zeros or blanks.
void IntToText(int32_t value, std::string& text);

// --- The game only (kx_gl) ---------------------------------------------------------------------

// Makes a GL context current on the window. On failure it shows "Unable to find a suitable pixel
// format", "Unable to set the pixel format" or "Unable to create an OpenGL rendering context"
// (caption "Error") and ends the process with exit code 0, as the game always has: there is
// nothing to fall back to without a context.
void CreateRenderContext(platform::Window* window);
void PresentFrame(platform::Window* window);
void ReleaseRenderContext();

// Switches the display to width x height at 32 bits per pixel, at refresh hertz only when refresh
// is above 0, with the context's window full screen. True only when exactly that mode was set.
bool EnterFullscreenMode(int32_t width, int32_t height, int32_t refresh);
// Returns the display to the desktop's own mode.
void RestoreDisplayMode();

// Whether the driver lets the program choose the swap interval.
bool HasSwapControl();
// Applied before every presented game frame: the interval is read each time and changed only when
// it differs from what vsync asks (1 or 0). Without swap control nothing happens.
void ApplyVerticalSync(bool vsync);

// A bitmap font for the glyph lists, found through fontconfig and rasterised by FreeType.
struct GlyphFont;
// face: a family name fontconfig can match (aliases such as "Arial Narrow" are resolved to an
// installed family); pixel_height: the character height (the em square) in pixels.
// Returns null when no font file can be opened.
GlyphFont* CreateGlyphFont(const char* face, int pixel_height, bool bold);
void FreeGlyphFont(GlyphFont* font);
// The family that was really found, which may differ from the one asked for.
std::string GlyphFontFamily(const GlyphFont* font);

// Builds 256 display lists from base, list base + c drawing the glyph of Windows-1251 code c at
// the raster position and advancing it; codes without a character get an empty list. Leaves the
// list base set to base.
void BuildGlyphLists(const GlyphFont* font, uint32_t base);
// Draws text (Windows-1251 bytes) through the lists from base at the current raster position.
// Unless keep_texturing is set, 2-D texturing is off while the glyphs are drawn and on afterwards.
void PrintGlyphs(uint32_t base, std::string_view text, bool keep_texturing);
