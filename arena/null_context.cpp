// null_context.cpp: the rendering context of a headless run. The GL calls themselves go to the
// no-op stand-in library; here the context, presenting and display modes are nothing at all, so
// the arena needs no window and no display.
#include "gl/opengl_ext.h"

void CreateRenderContext(platform::Window*) {}
void PresentFrame(platform::Window*) {}
void ReleaseRenderContext() {}
bool EnterFullscreenMode(int32_t, int32_t, int32_t) { return true; }
void RestoreDisplayMode() {}
bool HasSwapControl() { return false; }
void ApplyVerticalSync(bool) {}
