// test_screen_modes.cpp: the match at the display modes players use: the HUD measured by the
// pixels each field really draws, the names the places table gives, the sky on a wide screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "arena/match_world.h"
#include "game/globals.h"
#include "game/world.h"
#include "game/screens.h"
#include "platform/clock.h"
#include "platform/language.h"
#include "platform/text_codec.h"
#include "tests/support/frame_capture.h"
#include "tests/support/message_capture.h"

namespace {

// The ink of one field in window pixels (GL's order, from the bottom left), inclusive.
struct Box {
  int left = 0, bottom = 0, right = -1, top = -1;
  bool empty() const { return right < left; }
  int height() const { return top - bottom + 1; }
};

bool Overlap(const Box& a, const Box& b) {
  return !a.empty() && !b.empty() && a.left <= b.right && b.left <= a.right && a.bottom <= b.top &&
         b.bottom <= a.top;
}

Box Ink(const std::vector<unsigned char>& rgba, int width, int height) {
  Box box{width, height, -1, -1};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      if (p[0] + p[1] + p[2] == 0) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.bottom = std::min(box.bottom, y);
      box.top = std::max(box.top, y);
    }
  }
  return box;
}

// The longest texts a match puts in each column: three-digit frags, two-digit lives, the longest
// weapon name with unlimited ammunition, two-digit bonus seconds, places and the frame counter;
// and the longest lines that come and go: a pad's notice and the replay's line.
void FillWithLongestTexts() {
  World->Notice = screens::Fill(screens::Tr("Controller {number} disconnected, on the keyboard: {name}"),
                                   {{"{number}", "4"}, {"{name}", "Tesseract"}});
  World->NoticeUntil = platform::TimeGetTime() + 60000;
  World->ReplayLine = screens::Tr("Replay over, but it went another way than the recording. Esc: leave");
  World->ShowFps = 1;
  World->Fps = 999;
  World->Match.ShowPlaces = 1;
  World->Match.MatchFragLimit = 300;
  for (int seat = 0; seat < 4; ++seat) {
    TPlayerRecord& r = World->Match.Seats[static_cast<size_t>(seat)]->Rec;
    r.Frags = 299;
    r.Lives = 10;
    r.Weapon = 2;
    r.Ammo[2] = -1;
    r.BonusTimers[KX_BONUS_SPEED] = 9900;
    r.BonusTimers[KX_BONUS_SHIELD] = 9900;
    World->Match.RankSeat[static_cast<size_t>(seat)] = seat;
  }
}

// Each HUD field drawn alone on black, as DrawHud draws it, and the box of its pixels.
std::vector<Box> MeasureFields(const std::vector<HudField>& fields, int width, int height) {
  std::vector<Box> boxes;
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  for (const HudField& field : fields) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    World->EnterHudFrame();
    TWorld::DrawHudField(field);
    glFinish();
    boxes.push_back(Ink(frame_capture::Read(width, height), width, height));
  }
  return boxes;
}

struct Mode {
  int width, height;
};

// In both languages: English and Russian texts differ in length.
TEST(ScreenModes, NoTwoHudFieldsOverlapAndTextKeepsItsSizeInTheFrameAtEveryMode) {
  FailOnAnyMessageBox();
  // 800 x 600 first: the others are measured against it.
  // With the full-screen modes, the sizes a window or a wide desktop gives: 1280 x 720, and a
  // window a player made wide and low.
  const Mode modes[] = {{800, 600}, {640, 480}, {1280, 1024}, {1920, 1080}, {1280, 720}, {1000, 500}};
  double design_height = 0;  // the timer's ink height in frame units at 800 x 600
  for (const platform::Language language : {platform::Language::English, platform::Language::Russian}) {
    platform::UseLanguage(language, KX_LOCALE_DIR);
    for (const Mode& mode : modes) {
      SCOPED_TRACE(std::string(platform::LanguageCode(language)) + " at " + std::to_string(mode.width) + "x" +
                   std::to_string(mode.height));
      MatchWorld world;
      ASSERT_TRUE(world.Open("[Settings]\r\nGraph=2\r\n", KX_BASE_DIR, mode.width, mode.height)) << world.error;
      world.StartMatch(4, 0, 5);
      FillWithLongestTexts();
      const std::vector<HudField> fields = World->HudFields();
      ASSERT_EQ(fields.size(), 4u * 7u + 3u + 4u + 2u);
      const std::vector<Box> boxes = MeasureFields(fields, mode.width, mode.height);
      for (size_t a = 0; a < boxes.size(); ++a) {
        ASSERT_FALSE(boxes[a].empty()) << platform::Cp1251ToUtf8(fields[a].text);
        // Whole on the screen: a text cut at an edge would touch it.
        EXPECT_GT(boxes[a].left, 0) << platform::Cp1251ToUtf8(fields[a].text);
        EXPECT_LT(boxes[a].right, mode.width - 1) << platform::Cp1251ToUtf8(fields[a].text);
        for (size_t b = a + 1; b < boxes.size(); ++b) {
          EXPECT_FALSE(Overlap(boxes[a], boxes[b]))
              << "\"" << platform::Cp1251ToUtf8(fields[a].text) << "\" runs into \""
              << platform::Cp1251ToUtf8(fields[b].text) << "\"";
        }
      }
      // The timer ("Timer: 00:10:00") stands for all text: its height in the 800 x 600 frame stays
      // what it is at 800 x 600, within the rounding of the glyph size and the font's hinting.
      const auto timer = std::find_if(fields.begin(), fields.end(),
                                      [](const HudField& f) { return f.text.rfind("Timer", 0) == 0; });
      ASSERT_NE(timer, fields.end());
      const double frame_height = boxes[static_cast<size_t>(timer - fields.begin())].height() * 600.0 / mode.height;
      if (mode.width == 800) design_height = frame_height;
      EXPECT_NEAR(frame_height / design_height, 1.0, 0.12) << frame_height << " against " << design_height;
    }
  }
}

// The menu's items are clicked in fixed boxes (in the 800 x 600 frame of the mouse); in either
// language each text must lie in its box, across and down, so that what a player sees is what a
// click takes. At 800 x 600 a frame unit is a pixel.
TEST(ScreenModes, EveryMenuTextLiesInTheBoxItIsClickedInInEachLanguage) {
  FailOnAnyMessageBox();
  for (const platform::Language language : {platform::Language::English, platform::Language::Russian}) {
    SCOPED_TRACE(std::string(platform::LanguageCode(language)));
    platform::UseLanguage(language, KX_LOCALE_DIR);
    MatchWorld world;
    ASSERT_TRUE(world.Open("[Settings]\r\nGraph=1\r\n", KX_BASE_DIR, 800, 600)) << world.error;
    // The widest each item gets: four players, collisions on, the middle graphics level.
    world.StartMatch(4, 0, 5);
    World->CanContinue = 1;
    World->Match.Collisions = 1;
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    World->DrawMenu();
    glFinish();
    const std::vector<unsigned char> rgba = frame_capture::Read(800, 600);
    for (const screens::MenuItem& item : screens::kMenuItems) {
      const std::string text = platform::Cp1251ToUtf8(
          screens::MenuText(item.number, HumanCount, BotCount, true, World->Match.Graphics));
      // The ink in the rows of the box, and in the rows just outside it.
      Box inside{800, 600, -1, -1};
      int outside_columns = 0;
      for (int row = item.y0; row <= item.y1; ++row) {
        const int y = 599 - row;  // GL counts rows from the bottom
        for (int x = 0; x < 800; ++x) {
          const unsigned char* p = &rgba[(static_cast<size_t>(y) * 800 + x) * 4];
          if (p[0] + p[1] + p[2] == 0) continue;
          inside.left = std::min(inside.left, x);
          inside.right = std::max(inside.right, x);
          outside_columns += x < item.x0 || x > item.x1 ? 1 : 0;
        }
      }
      ASSERT_FALSE(inside.empty()) << "\"" << text << "\" is not where it is clicked";
      EXPECT_EQ(outside_columns, 0) << "\"" << text << "\" runs out of its box " << item.x0 << ".." << item.x1
                                    << ": ink from " << inside.left << " to " << inside.right;
    }
  }
}

TEST(ScreenModes, ThePlacesNameBotSeatsAsTheHudDoes) {
  FailOnAnyMessageBox();
  MatchWorld world;
  ASSERT_TRUE(world.Open("[Settings]\r\nPlayer1=Anna\r\nPlayer2=Boris\r\nPlayer3=Unused3\r\nPlayer4=Unused4\r\n",
                         KX_BASE_DIR, 640, 480))
      << world.error;
  world.StartMatch(4, 0, 5);
  // Two human seats and two bot seats, as a match with one bot plug-in has them.
  const int32_t saved_humans = HumanCount;
  HumanCount = 2;
  BotNames = {"Kite", "Kite", "Kite", "Kite"};
  World->Match.ShowPlaces = 1;
  World->Match.RankSeat = {3, 0, 2, 1};
  std::vector<std::string> places, rows;
  for (const HudField& field : World->HudFields()) {
    const std::string text = platform::Cp1251ToUtf8(field.text);
    (field.y >= 300 ? places : rows).push_back(text);
  }
  HumanCount = saved_humans;
  ASSERT_EQ(places.size(), 4u);
  EXPECT_EQ(places[0], "I место - Kite: 0");
  EXPECT_EQ(places[1], "II место - Anna: 0");
  EXPECT_EQ(places[2], "III место - Kite: 0");
  EXPECT_EQ(places[3], "IV место - Boris: 0");
  for (const std::string& text : places) EXPECT_EQ(text.find("Unused"), std::string::npos) << text;
  // The HUD rows of the same seats.
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Kite:0"), rows.end());
}

// A 16:9 screen shows more of the world's width than the 4:3 the sky picture and the ground strip
// were laid out for: both reach the screen's sides, so no black shows there.
TEST(ScreenModes, TheSkyAndTheGroundFillAWideScreen) {
  FailOnAnyMessageBox();
  constexpr int kWidth = 960, kHeight = 540;
  MatchWorld world;
  ASSERT_TRUE(world.Open("[Settings]\r\nGraph=2\r\n", KX_BASE_DIR, kWidth, kHeight)) << world.error;
  world.LoadTextures();
  world.StartMatch(2, 0, 5);
  for (auto& seat : World->Match.Seats) seat->Rec.X = 20.0f;
  World->Match.ItemCount = 0;
  World->Match.Clouds.Empty();
  World->Match.MatchStopped = 1;
  world.Frame(10);
  const std::vector<unsigned char> picture = frame_capture::Read(kWidth, kHeight);
  int black = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x : {0, 1, 2, kWidth - 3, kWidth - 2, kWidth - 1}) {
      const unsigned char* p = &picture[(static_cast<size_t>(y) * kWidth + x) * 4];
      black += p[0] + p[1] + p[2] < 24 ? 1 : 0;
    }
  }
  EXPECT_EQ(black, 0);
}

}  // namespace
