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

// Whether the window is exactly the screen it is on: a full-screen game window.
bool CoversItsDisplay(SDL_Window* window) {
  SDL_Rect display{};
  const int index = SDL_GetWindowDisplayIndex(window);
  if (index < 0 || SDL_GetDisplayBounds(index, &display) != 0) return false;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  return x == display.x && y == display.y && w == display.w && h == display.h;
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
  SDL_Window* parent = owner ? SdlWindowOf(owner) : nullptr;
  // SDL centres a box on its parent. A game window that is not the screen (when the display mode
  // could not be set it keeps the size asked for, larger than the screen) would put the box partly
  // off the screen; such a box goes without a parent, which SDL centres on the screen, and the
  // window gives up staying on top while it shows so that the box is seen above it.
  bool lowered = false;
  if (parent && !CoversItsDisplay(parent)) {
    lowered = (SDL_GetWindowFlags(parent) & SDL_WINDOW_ALWAYS_ON_TOP) != 0;
    if (lowered) SDL_SetWindowAlwaysOnTop(parent, SDL_FALSE);
    parent = nullptr;
  }
  SDL_ShowSimpleMessageBox(SdlFlags(request.icon), caption.c_str(), text.c_str(), parent);
  if (lowered) SDL_SetWindowAlwaysOnTop(SdlWindowOf(owner), SDL_TRUE);
}

void SetMessageBoxSink(MessageBoxSink sink) { Sink() = std::move(sink); }

}  // namespace platform
