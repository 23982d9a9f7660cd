// screens.cpp: see screens.h. The texts are written here in UTF-8 and handed out in Windows-1251;
// those wrapped in Tr are English and go through the catalog of the player's language first.
#include "game/screens.h"

#include <algorithm>
#include <cmath>

#include "platform/language.h"
#include "platform/settings_table.h"
#include "platform/text_codec.h"

namespace screens {
namespace {

std::string Cp(const char* utf8) { return platform::Utf8ToCp1251(utf8); }

std::string Number(int64_t value) { return std::to_string(value); }

// A text in the player's language, for the glyph lists.
std::string Tr(const char* english) { return Cp(platform::Translate(english)); }

// The same with its "%d" filled in, wherever the translation puts it.
std::string Tr(const char* english, int64_t number) {
  std::string text = platform::Translate(english);
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, Number(number));
  return Cp(text.c_str());
}

std::string TwoDigits(int64_t value) {
  std::string text = Number(value);
  return text.size() == 1 ? "0" + text : text;
}

constexpr const char* kWeaponNames[KX_WEAPON_COUNT] = {"Гашетка", "Ракеты", "Меч джедая", "Телепорт", "Мины"};

}  // namespace

HudRow MakeHudRow(const TPlayerRecord& seat, const std::string& name) {
  HudRow row;
  row.name_and_frags = name + ":" + Number(seat.Frags);
  row.lives = Cp("Жизни:") + Number(seat.Lives);
  row.streak = seat.FireInterval <= 10 ? Cp("Время:НД") : Cp("Время:") + Number((60 - seat.FireInterval) / 3 - seat.HitStreak);
  const bool known_weapon = seat.Weapon >= 0 && seat.Weapon < KX_WEAPON_COUNT;
  const int32_t ammo = known_weapon ? seat.Ammo[seat.Weapon] : -1;
  row.ammo = ammo <= -1 ? Cp("Патроны:Много") : Cp("Патроны:") + Number(ammo);
  row.weapon = Cp("Пушка:") + (known_weapon ? Cp(kWeaponNames[seat.Weapon]) : std::string());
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
  constexpr const char* kRoman[4] = {"I", "II", "III", "IV"};
  const std::string numeral = place >= 0 && place < 4 ? kRoman[place] : Number(place + 1);
  return numeral + Cp(" место - ") + name + ": " + Number(frags);
}

int32_t GlyphHeightFor(int32_t width, int32_t height) {
  constexpr double kDesignHeight = 20.0;
  if (width <= 0 || height <= 0) return static_cast<int32_t>(kDesignHeight);
  const double scale = std::min(static_cast<double>(width) / 800.0, static_cast<double>(height) / 600.0);
  return std::max(1, static_cast<int32_t>(std::lround(kDesignHeight * scale)));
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

std::array<AboutLine, 10> AboutLines() {
  return {{
      {332, 170, Cp("K3strIx v1.9")},
      {300, 190, Cp("Команда Kestrix, 2026")},
      {80, 210, Cp("Сделано на C++ с SDL2, OpenGL, FreeType и Qt для Linux.")},
      {80, 230, Cp("Клавиши управления можно посмотреть в конфигураторе.")},
      {60, 250, Cp("Последний игрок (по номеру) также может играть на джойстике (если есть)")},
      {50, 270, Cp("За несколько попаданий подряд дается бонус - скорострельность (всего 4")},
      {50, 290, Cp("уровня) После смерти или столкновения вычитается один бонус и случай-")},
      {50, 310, Cp("ное число жизней (от 0 до 5). Громкость можно регулировать с помощью F1/F2.")},
      {50, 330, Cp("Бонусы периодически возникают на земле, описание - в readme.htm.")},
      {50, 350, Cp("И вообще, хотите знать больше? Читайте readme.txt!")},
  }};
}

}  // namespace screens
