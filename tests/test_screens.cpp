// test_screens.cpp: the texts of the HUD, the places and the menu, and the menu's hit boxes.
#include <gtest/gtest.h>

#include <cstring>

#include "game/screens.h"
#include "platform/language.h"
#include "platform/text_codec.h"

namespace {

// Converts the cp1251 texts the screens functions return, so expectations can be written as UTF-8
// literals.
std::string Utf8(const std::string& cp1251) { return platform::Cp1251ToUtf8(cp1251); }

// The base seat for the HUD rows: the whole record is zeroed first, then lives 8, fire interval
// 50, weapon 0 with unlimited ammunition (-1, read as "Много") and two rockets.
TPlayerRecord Seat() {
  TPlayerRecord r;
  std::memset(&r, 0, sizeof r);
  r.Lives = 8;
  r.FireInterval = 50;
  r.Ammo[0] = -1;
  r.Ammo[1] = 2;
  return r;
}

TEST(HudText, RowsShowEachSeatsState) {
  TPlayerRecord r = Seat();
  r.Frags = -3;
  r.HitStreak = 1;
  // The name and frags go through unconverted, so negative frags keep their sign: "Pilot:-3".
  screens::HudRow row = screens::MakeHudRow(r, "Pilot");
  EXPECT_EQ(row.name_and_frags, "Pilot:-3");
  EXPECT_EQ(Utf8(row.lives), "Жизни:8");
  EXPECT_EQ(Utf8(row.streak), "Время:2");  // (60 - 50) / 3 - 1
  EXPECT_EQ(Utf8(row.ammo), "Патроны:Много");
  EXPECT_EQ(Utf8(row.weapon), "Пушка:Гашетка");
  EXPECT_EQ(row.speed_bonus, "S: 0");
  EXPECT_EQ(row.shield_bonus, "I: 0");

  // With a fire interval of 10 the streak field no longer shows a number, and weapon 1 reads its
  // count from Ammo[1].
  r.FireInterval = 10;
  r.Weapon = KX_WEAPON_ROCKETS;
  // Bonus timers show as hundredths, rounded down: 1499 gives 14, 2000 gives 20.
  r.BonusTimers[KX_BONUS_SPEED] = 1499;
  r.BonusTimers[KX_BONUS_SHIELD] = 2000;
  row = screens::MakeHudRow(r, "Pilot");
  EXPECT_EQ(Utf8(row.streak), "Время:НД");
  EXPECT_EQ(Utf8(row.ammo), "Патроны:2");
  EXPECT_EQ(Utf8(row.weapon), "Пушка:Ракеты");
  EXPECT_EQ(row.speed_bonus, "S: 14");
  EXPECT_EQ(row.shield_bonus, "I: 20");

  const char* names[] = {"Гашетка", "Ракеты", "Меч джедая", "Телепорт", "Мины"};
  // Weapon indices 0 to 4 map in order onto the five names, so adding a weapon means extending
  // both lists.
  for (int w = 0; w < 5; ++w) {
    r.Weapon = w;
    EXPECT_EQ(Utf8(screens::MakeHudRow(r, "x").weapon), std::string("Пушка:") + names[w]);
  }
}

TEST(HudText, TheTimerReadsHoursMinutesAndSeconds) {
  struct Case {
    float ticks;
    const char* text;
  };
  // 6000 ticks make a minute, so 100 a second. The seconds round to nearest: 99.6 gives 1 and 5
  // gives 0. 360000 + 6100 is one hour, one minute and one second.
  const Case cases[] = {
      {60000.0f, "Timer: 00:10:00"}, {6000.0f, "Timer: 00:01:00"}, {5.0f, "Timer: 00:00:00"},
      {0.0f, "Timer: 00:00:00"},     {99.6f, "Timer: 00:00:01"},   {360000.0f + 6100.0f, "Timer: 01:01:01"},
      {3600000.0f, "Timer: 10:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(screens::TimerText(c.ticks), c.text) << c.ticks;
  EXPECT_EQ(screens::FragLimitText(100), "FragLimit: 100");
  EXPECT_EQ(screens::FpsText(0), "FPS: 0");
}

// Roman numerals in Russian, ordinals in English; a name with the catalog's own braces in it is
// kept as it is.
TEST(HudText, PlacesReadInEachLanguage) {
  // Russian is the language the program starts in, so these run before any switch. The first
  // argument is the rank from 0: rank 3 reads "IV".
  EXPECT_EQ(Utf8(screens::PlaceText(0, "Player1", 12)), "I место - Player1: 12");
  EXPECT_EQ(Utf8(screens::PlaceText(3, "Player4", -3)), "IV место - Player4: -3");
  platform::UseLanguage(platform::Language::English, KX_LOCALE_DIR);
  EXPECT_EQ(Utf8(screens::PlaceText(1, "Player2", 0)), "2nd place - Player2: 0");
  // The name is put in after the catalog's own {frags} is filled, so braces in a name stay as they
  // are.
  EXPECT_EQ(Utf8(screens::PlaceText(2, "{frags}", 7)), "3rd place - {frags}: 7");
  // Switch back to Russian so the tests after this one see the starting language.
  platform::UseLanguage(platform::Language::Russian, KX_LOCALE_DIR);
}

TEST(HudText, GlyphsGrowWithTheScreenAsTheFrameDoes) {
  struct Case {
    int32_t width, height, glyph;
  };
  // The glyph is 20 scaled by the smaller of width/800 and height/600, rounded down. For 1280 x
  // 1024 that is min(32, 34.1) = 32. Sizes of zero or less fall back to 20, and 1 x 1 still gives
  // at least 1.
  const Case cases[] = {
      {800, 600, 20},  {640, 480, 16},   {1920, 1080, 36}, {1280, 720, 24},
      {1280, 1024, 32},  // 5:4: by the width, which grows less
      {1024, 768, 25},   // 25.6, rounded down: never wider in the frame than at 800 x 600
      {1000, 500, 16},   // a window made wide and low: 16.7
      {320, 240, 8},   {0, 0, 20},       {-5, 600, 20},   {1, 1, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(screens::GlyphHeightFor(c.width, c.height), c.glyph) << c.width << "x" << c.height;
}

// In each language, from the catalogs the build made; Russian is the game's own wording.
TEST(MenuText, ItemsReadAsTheMenuShowsThemInEachLanguage) {
  struct Case {
    int32_t item, humans, bots;
    bool collisions;
    int32_t graphics;
    const char* english;
    const char* russian;
  };
  const Case cases[] = {
      {screens::kMenuContinue, 2, 0, false, 1, "Continue", "Продолжить"},
      {screens::kMenuNewGame, 2, 0, false, 1, "New game", "Новая игра"},
      {screens::kMenuPlayers, 3, 1, false, 1, "Players: 3", "Кол-во игроков: 3"},
      {screens::kMenuBots, 3, 1, false, 1, "Bots: 1", "Число ботов: 1"},
      {screens::kMenuCollisions, 2, 0, true, 1, "Collisions: Yes", "Столкновения: Да"},
      {screens::kMenuCollisions, 2, 0, false, 1, "Collisions: No", "Столкновения: Нет"},
      {screens::kMenuGraphics, 2, 0, false, 0, "Graphics: Low", "Графика: Слабая"},
      {screens::kMenuGraphics, 2, 0, false, 1, "Graphics: Medium", "Графика: Средняя"},
      {screens::kMenuGraphics, 2, 0, false, 2, "Graphics: Full", "Графика: Полная"},
      {screens::kMenuAbout, 2, 0, false, 1, "About", "Об игре"},
      {screens::kMenuExit, 2, 0, false, 1, "Exit", "Выход"},
  };
  // English first: the program speaks Russian from the start and must be left so for the others.
  for (const platform::Language language : {platform::Language::English, platform::Language::Russian}) {
    // Each case must read in the catalog's wording for the language just set.
    platform::UseLanguage(language, KX_LOCALE_DIR);
    for (const Case& c : cases) {
      EXPECT_EQ(Utf8(screens::MenuText(c.item, c.humans, c.bots, c.collisions, c.graphics)),
                language == platform::Language::Russian ? c.russian : c.english);
    }
    // Graphics levels 0 to 2 have names; level 3 gives an empty string rather than a label.
    EXPECT_EQ(screens::MenuText(screens::kMenuGraphics, 2, 0, false, 3), "");  // no name for level 3
  }
}

TEST(MenuHit, BoxesIncludeBothBoundsAndContinueNeedsAMatch) {
  struct Case {
    int x, y;
    bool can_continue;
    int expected;
  };
  // The Continue box takes x 341..469 and y 101..119 with both ends included, so 340 and 470 miss.
  // Continue is hit only while a match can be continued; otherwise its box gives kMenuNone, as do
  // the points between boxes.
  const Case cases[] = {
      {341, 101, true, screens::kMenuContinue}, {469, 119, true, screens::kMenuContinue},
      {340, 110, true, screens::kMenuNone},     {470, 110, true, screens::kMenuNone},
      {400, 110, false, screens::kMenuNone},    {400, 150, false, screens::kMenuNewGame},
      {519, 199, false, screens::kMenuPlayers}, {429, 226, false, screens::kMenuAbout},
      {430, 226, false, screens::kMenuNone},    {529, 284, false, screens::kMenuCollisions},
      {341, 311, false, screens::kMenuGraphics}, {341, 374, false, screens::kMenuBots},
      {419, 424, false, screens::kMenuExit},    {400, 400, false, screens::kMenuNone},
      {0, 0, false, screens::kMenuNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(screens::HitMenuItem(c.x, c.y, c.can_continue), c.expected) << c.x << "," << c.y;
  }
}

}  // namespace
