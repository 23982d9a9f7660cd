// russian_texts.cpp: linked into the test programs that check the game's own Russian texts (the
// HUD, the menu, the pad notices, the reference pictures): they speak Russian from the start, as
// the game does for a Russian player, from the catalogs the build made.
#include "platform/language.h"

namespace {

const bool kRussian = [] {
  platform::UseLanguage(platform::Language::Russian, KX_LOCALE_DIR);
  return true;
}();

}  // namespace
