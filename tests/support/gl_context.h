// gl_context.h: a real Mesa GL context for tests, on an offscreen SDL window.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "platform/window.h"

// Opens the platform, an OpenGL window of the given size and the game's render context on it.
// SDL_VIDEODRIVER=offscreen (set by the test harness) gives Mesa's llvmpipe through EGL, no X.
class GlTestContext {
 public:
  GlTestContext(int width, int height);
  ~GlTestContext();
  GlTestContext(const GlTestContext&) = delete;
  GlTestContext& operator=(const GlTestContext&) = delete;

  platform::Window* window() const { return window_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // The colour buffer as RGBA rows, bottom row first (GL's order).
  std::vector<unsigned char> ReadPixels() const;
  // Writes the colour buffer as <name>.ppm into $KX_SCREENSHOT_DIR, when that is set, for a person
  // to look at; tests never compare against these files.
  void SaveScreenshot(const char* name) const;
  // Pixels whose red, green or blue exceeds the threshold.
  static int CountLit(const std::vector<unsigned char>& rgba, int threshold = 64);

 private:
  platform::Window* window_ = nullptr;
  int width_;
  int height_;
};
