// message_box.cpp: SDL message boxes, echoed to standard error, with a sink tests can replace.
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <utility>

#include "platform/sdl_window.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

MessageBoxSink& Sink() {
  static MessageBoxSink sink;
  return sink;
}

Uint32 SdlFlags(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error: return SDL_MESSAGEBOX_ERROR;
    case MessageIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    case MessageIcon::Information: return SDL_MESSAGEBOX_INFORMATION;
    case MessageIcon::None: break;
  }
  return 0;
}

}  // namespace

void ShowMessageBox(const MessageBoxRequest& request, Window* owner) {
  if (Sink()) {
    Sink()(request);
    return;
  }
  const std::string caption = Cp1251ToUtf8(request.caption);
  const std::string text = Cp1251ToUtf8(request.text);
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  // With no display at all (a server, a broken X session) the dialog fails; the text above is
  // then the only trace, which is why it is always written.
  SDL_ShowSimpleMessageBox(SdlFlags(request.icon), caption.c_str(), text.c_str(),
                           owner ? SdlWindowOf(owner) : nullptr);
}

void SetMessageBoxSink(MessageBoxSink sink) { Sink() = std::move(sink); }

}  // namespace platform
