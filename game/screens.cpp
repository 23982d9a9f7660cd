// screens.cpp: see screens.h. The texts are written here in UTF-8 and handed out in Windows-1251;
// those wrapped in Tr are English and go through the catalog of the player's language first.
#include "game/screens.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/language.h"
#include "platform/settings_table.h"
#include "platform/text_codec.h"

namespace screens {
namespace {

std::string Cp(const char* utf8) { return platform::Utf8ToCp1251(utf8); }

std::string Number(int64_t value) { return std::to_string(value); }

// The same with its "%d" filled in, wherever the translation puts it.
std::string Tr(const char* english, int64_t number) {
  return screens::Fill(screens::Tr(english), {{"%d", Number(number)}});
}

std::string TwoDigits(int64_t value) {
  std::string text = Number(value);
  return text.size() == 1 ? "0" + text : text;
}

// The HUD's weapon field, whole, so that a translation may order it as its language needs.
const char* WeaponField(int32_t weapon) {
  switch (weapon) {
    case KX_WEAPON_GUN: return Translatable("Weapon:Gun");
    case KX_WEAPON_ROCKETS: return Translatable("Weapon:Rockets");
    case KX_WEAPON_SWORD: return Translatable("Weapon:Sword");
    case KX_WEAPON_TELEPORT: return Translatable("Weapon:Teleport");
    case KX_WEAPON_MINES: return Translatable("Weapon:Mines");
    default: return Translatable("Weapon:");
  }
}

}  // namespace

std::string Tr(const char* english) { return Cp(platform::Translate(english)); }

std::string Fill(std::string_view text, std::initializer_list<Value> values) {
  std::string filled;
  size_t at = 0;
  while (at < text.size()) {
    const Value* match = nullptr;
    for (const Value& v : values) {
      if (!v.placeholder.empty() && text.substr(at, v.placeholder.size()) == v.placeholder) match = &v;
    }
    if (match != nullptr) {
      filled += match->value;
      at += match->placeholder.size();
    } else {
      filled += text[at++];
    }
  }
  return filled;
}

HudRow MakeHudRow(const TPlayerRecord& seat, const std::string& name) {
  HudRow row;
  row.name_and_frags = name + ":" + Number(seat.Frags);
  row.lives = Tr("Lives:%d", seat.Lives);
  row.streak = seat.FireInterval <= 10 ? Tr("Hits:top") : Tr("Hits:%d", (60 - seat.FireInterval) / 3 - seat.HitStreak);
  const bool known_weapon = seat.Weapon >= 0 && seat.Weapon < KX_WEAPON_COUNT;
  const int32_t ammo = known_weapon ? seat.Ammo[seat.Weapon] : -1;
  row.ammo = ammo <= -1 ? Tr("Ammo:lots") : Tr("Ammo:%d", ammo);
  row.weapon = Tr(WeaponField(known_weapon ? seat.Weapon : -1));
  row.speed_bonus = "S: " + Number(seat.BonusTimers[KX_BONUS_SPEED] / 100);
  row.shield_bonus = "I: " + Number(seat.BonusTimers[KX_BONUS_SHIELD] / 100);
  return row;
}

std::string TimerText(float time_left) {
  const int64_t t = std::llrint(static_cast<double>(time_left));
  return "Timer: " + TwoDigits(t / 360000) + ":" + TwoDigits((t % 360000) / 6000) + ":" + TwoDigits((t % 6000) / 100);
}

std::string FragLimitText(int32_t frag_limit) { return "FragLimit: " + Number(frag_limit); }

std::string FpsText(int32_t fps) { return "FPS: " + Number(fps); }

std::string PlaceText(int32_t place, const std::string& name, int32_t frags) {
  std::string text;
  switch (place) {
    case 0: text = Tr("1st place - {name}: {frags}"); break;
    case 1: text = Tr("2nd place - {name}: {frags}"); break;
    case 2: text = Tr("3rd place - {name}: {frags}"); break;
    default: text = Tr("4th place - {name}: {frags}"); break;
  }
  return Fill(text, {{"{name}", name}, {"{frags}", Number(frags)}});
}

int32_t GlyphHeightFor(int32_t width, int32_t height) {
  constexpr double kDesignHeight = 20.0;
  if (width <= 0 || height <= 0) return static_cast<int32_t>(kDesignHeight);
  const double scale = std::min(static_cast<double>(width) / 800.0, static_cast<double>(height) / 600.0);
  // Rounded down: a glyph rounded up to the next pixel runs a text wider in the frame than at
  // 800 x 600, and fields laid out with little room between them meet (at a window of 1000 x 500
  // a 17-pixel glyph where 16.7 was due ran the weapon into the speed bonus).
  return std::max(1, static_cast<int32_t>(std::floor(kDesignHeight * scale + 1e-9)));
}

std::string MenuText(int32_t number, int32_t humans, int32_t bots, bool collisions, int32_t graphics) {
  switch (number) {
    case kMenuContinue:
      return Tr("Continue");
    case kMenuNewGame:
      return Tr("New game");
    case kMenuPlayers:
      return Tr("Players: %d", humans);
    case kMenuAbout:
      return Tr("About");
    case kMenuCollisions:
      return collisions ? Tr("Collisions: Yes") : Tr("Collisions: No");
    case kMenuGraphics:
      if (graphics == platform::kGraphLow) return Tr("Graphics: Low");
      if (graphics == platform::kGraphMedium) return Tr("Graphics: Medium");
      if (graphics == platform::kGraphFull) return Tr("Graphics: Full");
      return {};
    case kMenuBots:
      return Tr("Bots: %d", bots);
    case kMenuExit:
      return Tr("Exit");
    default:
      return {};
  }
}

int32_t HitMenuItem(int32_t x, int32_t y, bool can_continue) {
  int32_t hot = kMenuNone;
  for (const MenuItem& item : kMenuItems) {
    if (item.number == kMenuContinue && !can_continue) continue;
    if (x >= item.x0 && x <= item.x1 && y >= item.y0 && y <= item.y1) hot = item.number;
  }
  return hot;
}

std::vector<AboutLine> AboutLines() {
  // The text is one whole, broken into the screen's lines by its translation; each line starts
  // where the Russian one always has, and any further line where the last one did.
  constexpr int32_t kLineX[] = {300, 80, 80, 60, 50, 50, 50, 50, 50};
  std::vector<AboutLine> lines = {{332, 170, "K3strIx v1.9"}};
  const std::string text = Tr(
      "The Kestrix team, 2026\n"
      "Made in C++ with SDL2, OpenGL, FreeType and Qt for Linux.\n"
      "The controls can be seen and changed in the settings program.\n"
      "The last player (by number) may also fly with a joystick, if there is one.\n"
      "A few hits in a row earn a bonus: rapid fire, in 4 levels.\n"
      "A death or a collision takes one level away, and a random number\n"
      "of lives (0 to 5). F1 and F2 turn the volume down and up.\n"
      "Bonuses turn up on the ground now and then: see readme.en.htm.\n"
      "Want to know more? Read readme.en.txt!");
  size_t start = 0;
  for (size_t i = 0; start <= text.size(); ++i) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const int32_t x = kLineX[std::min(i, std::size(kLineX) - 1)];
    lines.push_back({x, 190 + 20 * static_cast<int32_t>(i), text.substr(start, end - start)});
    start = end + 1;
  }
  return lines;
}

}  // namespace screens
