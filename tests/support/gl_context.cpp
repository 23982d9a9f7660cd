// gl_context.cpp: the test GL context over the game's own window and context code.
#include "tests/support/message_capture.h"
#include "tests/support/gl_context.h"
#include "tests/support/frame_capture.h"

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

std::vector<unsigned char> GlTestContext::ReadPixels() const { return frame_capture::Read(width_, height_); }

void GlTestContext::SaveScreenshot(const char* name) const { frame_capture::Save(name, width_, height_); }

int GlTestContext::CountLit(const std::vector<unsigned char>& rgba, int threshold) {
  int lit = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    if (rgba[i] > threshold || rgba[i + 1] > threshold || rgba[i + 2] > threshold) ++lit;
  }
  return lit;
}
