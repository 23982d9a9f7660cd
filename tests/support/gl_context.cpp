// gl_context.cpp: the test GL context over the game's own window and context code.
#include "tests/support/message_capture.h"
#include "tests/support/gl_context.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gl/opengl_ext.h"
#include "platform/message_box.h"
#include "platform/system.h"

GlTestContext::GlTestContext(int width, int height) : width_(width), height_(height) {
  // The game ends the process with code 0 when it cannot get a context; in a test that would pass
  // for success, so any failure box fails the test program instead.
  FailOnAnyMessageBox();
  platform::Init();
  platform::WindowDesc desc;
  desc.title = "test";
  desc.width = width;
  desc.height = height;
  window_ = platform::CreateWindow(desc);
  CreateRenderContext(window_);
  // Creating the window queued its activation; tests that read events start from an empty queue.
  platform::Event ignored;
  while (platform::PeekEvent(ignored)) {
  }
}

GlTestContext::~GlTestContext() {
  platform::SetMessageBoxSink({});
  ReleaseRenderContext();
  platform::DestroyWindow(window_);
  platform::Shutdown();
}

std::vector<unsigned char> GlTestContext::ReadPixels() const {
  std::vector<unsigned char> rgba(static_cast<size_t>(width_) * height_ * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

void GlTestContext::SaveScreenshot(const char* name) const {
  const char* dir = std::getenv("KX_SCREENSHOT_DIR");
  if (!dir) return;
  const std::string path = std::string(dir) + "/" + name + ".ppm";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return;
  const auto rgba = ReadPixels();
  std::fprintf(out, "P6\n%d %d\n255\n", width_, height_);
  for (int y = height_ - 1; y >= 0; --y) {
    for (int x = 0; x < width_; ++x) std::fwrite(&rgba[(static_cast<size_t>(y) * width_ + x) * 4], 1, 3, out);
  }
  std::fclose(out);
}

int GlTestContext::CountLit(const std::vector<unsigned char>& rgba, int threshold) {
  int lit = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    if (rgba[i] > threshold || rgba[i + 1] > threshold || rgba[i + 2] > threshold) ++lit;
  }
  return lit;
}
