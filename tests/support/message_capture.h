// message_capture.h: message boxes in tests, collected for assertions or turned into failures.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/message_box.h"

// Collects every message box shown while it lives, instead of opening a dialog.
class MessageCapture {
 public:
  MessageCapture() {
    platform::SetMessageBoxSink([this](const platform::MessageBoxRequest& box) { boxes.push_back(box); });
  }
  ~MessageCapture() { platform::SetMessageBoxSink({}); }
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  std::vector<platform::MessageBoxRequest> boxes;
};

// For set-ups a test cannot go on without (a GL context, a window): the programs end with exit
// code 0 after such a message, which would pass for success, so the test program fails instead.
inline void FailOnAnyMessageBox() {
  platform::SetMessageBoxSink([](const platform::MessageBoxRequest& box) {
    std::fprintf(stderr, "unexpected message box: %s: %s\n", box.caption.c_str(), box.text.c_str());
    std::_Exit(3);
  });
}
