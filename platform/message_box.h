// message_box.h: the message boxes the programs show on failures, with a replaceable sink.
#pragma once

#include <functional>
#include <string>

namespace platform {

struct Window;

enum class MessageIcon { None, Error, Warning, Information };

struct MessageBoxRequest {
  std::string caption;  // Windows-1251 bytes, as the programs hold their texts
  std::string text;     // Windows-1251 bytes; "\r\n" breaks lines
  MessageIcon icon = MessageIcon::None;
};

// Shows a modal box with an OK button and waits for it to close; the same text goes to standard
// error, so a failure is visible even where no dialog can open. Texts are converted to UTF-8 for
// display. The owner may be null.
void ShowMessageBox(const MessageBoxRequest& request, Window* owner = nullptr);

// Tests install their own sink to read what would have been shown, without a dialog. An empty
// function restores the real dialog.
using MessageBoxSink = std::function<void(const MessageBoxRequest&)>;
void SetMessageBoxSink(MessageBoxSink sink);

}  // namespace platform
