// screens.h: the texts of the HUD, the menu and the about screen, and the menu's hit-testing. The
// texts come back as Windows-1251 bytes, ready for the glyph lists; the world draws them.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "kestrix_bot.h"

namespace screens {

// Marks an English text for the catalogs where it is chosen, to be translated where it is used.
constexpr const char* Translatable(const char* english) { return english; }
// A text of the game in the player's language (English in the code, through the catalog), ready
// for the glyph lists.
std::string Tr(const char* english);
// A placeholder of a text ("{name}", "%d") and what goes in its place.
struct Value {
  std::string_view placeholder;
  std::string value;
};
// `text` with each placeholder replaced by its value, wherever the translation put it. What goes
// in is not searched again, so a value that looks like a placeholder (a player named "{frags}")
// stays as it is.
std::string Fill(std::string_view text, std::initializer_list<Value> values);

// One HUD row of a seat: its texts by column.
struct HudRow {
  std::string name_and_frags;  // x 40
  std::string lives;           // x 160
  std::string streak;          // x 240: hits to the next rapid-fire level, "top" at the top
  std::string ammo;            // x 330
  std::string weapon;          // x 465
  std::string speed_bonus;     // x 595
  std::string shield_bonus;    // x 635
};
HudRow MakeHudRow(const TPlayerRecord& seat, const std::string& name);

// "Timer: hh:mm:ss" for the time left in ticks (hundredths of a second).
std::string TimerText(float time_left);
std::string FragLimitText(int32_t frag_limit);
std::string FpsText(int32_t fps);
// "1st place - name: frags" for places 0 to 3 (and 4th for any other), in the player's language.
std::string PlaceText(int32_t place, const std::string& name, int32_t frags);

// The glyph height, in pixels, for a screen of width x height: texts are placed in an 800 x 600
// frame stretched over the screen, so the glyphs grow with it from the 20 pixels they were laid out
// for at 800 x 600. They follow the height, or the width where that grows less (a 5:4 screen), so
// that no text runs wider in the frame than it does at 800 x 600. 20 before the size is known.
int32_t GlyphHeightFor(int32_t width, int32_t height);

// The menu items, in drawing order, with their numbers and boxes in the 800 x 600 menu frame.
struct MenuItem {
  int32_t number;
  int32_t x0, x1, y0, y1;  // both bounds belong to the box
  int32_t text_y;          // baseline
};
inline constexpr int32_t kMenuTextX = 350;
inline constexpr std::array<MenuItem, 8> kMenuItems = {{
    {5, 341, 469, 101, 119, 170},  // continue, only once a match has started
    {1, 341, 459, 141, 159, 200},  // new game
    {2, 341, 519, 181, 199, 230},  // players
    {3, 341, 429, 226, 244, 260},  // about
    {6, 341, 529, 266, 284, 290},  // collisions
    {7, 341, 519, 311, 329, 320},  // graphics
    {8, 341, 519, 356, 374, 350},  // bots
    {4, 341, 419, 401, 424, 380},  // exit
}};
enum MenuNumber : int32_t {
  kMenuNone = 0,
  kMenuNewGame = 1,
  kMenuPlayers = 2,
  kMenuAbout = 3,
  kMenuExit = 4,
  kMenuContinue = 5,
  kMenuCollisions = 6,
  kMenuGraphics = 7,
  kMenuBots = 8,
};

// The text of a menu item; empty for the graphics item at a level it has no name for.
std::string MenuText(int32_t number, int32_t humans, int32_t bots, bool collisions, int32_t graphics);
// The item under the menu-frame point, 0 for none. "Continue" exists only when a match can go on.
int32_t HitMenuItem(int32_t x, int32_t y, bool can_continue);

// The about screen's lines with their raster positions.
struct AboutLine {
  int32_t x, y;
  std::string text;
};
// The first line is the title; the text below it is broken into lines by its translation.
std::vector<AboutLine> AboutLines();

}  // namespace screens
