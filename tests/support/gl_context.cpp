// gl_context.cpp: the test GL context over the game's own window and context code.
#include "tests/support/gl_context.h"

#include "gl/opengl_ext.h"
#include "platform/system.h"

GlTestContext::GlTestContext(int width, int height) : width_(width), height_(height) {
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

int GlTestContext::CountLit(const std::vector<unsigned char>& rgba, int threshold) {
  int lit = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    if (rgba[i] > threshold || rgba[i + 1] > threshold || rgba[i + 2] > threshold) ++lit;
  }
  return lit;
}
