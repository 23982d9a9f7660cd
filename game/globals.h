// globals.h: the program-wide state that several parts of the game share, all in one place.
#pragma once

#include <array>
#include <cstdint>
#include <string>


namespace platform {
struct Window;
}
class TWorld;
class TSound;

extern TWorld* World;                 // the one world; null until the window's first activation
extern TSound* Sound;                 // the sound player, created with the world and never freed
extern platform::Window* MainWindow;  // the game window
extern uint32_t StartTime;            // clock reading at world creation, milliseconds
extern double FrameStamp;             // smoothed time of the last frame, ms from StartTime (frame_step.h)
extern double PrevFrameStamp;         // FrameStamp before the last frame updated it
extern double FrameStepCarry;         // the part of a millisecond the last frame step left out
extern uint8_t CreatingWorld;         // 1 while the world is being built: activation and clicks wait
extern int32_t HumanCount;            // human seats ("Players")
extern int32_t BotCount;              // bot seats ("Bots")
extern std::array<std::string, 4> PlayerNames;                    // "Player1" ... "Player4"
extern std::array<std::string, 4> BotNames;                       // named by the bot plug-in
extern int32_t BackgroundCount;                                   // sky pictures ("Bg")
// The most sky pictures textures.ini may ask for: each is a texture held for the whole run and
// loaded behind the loading bar; four are shipped. A larger count is a broken or hostile file
// (1e9 would ask for gigabytes of texture names and a billion missing-file boxes).
inline constexpr int32_t kMaxBackgrounds = 64;
// How far the match's view reaches: the sky lies 5 in front of the camera and the ground strip 7.
inline constexpr double kViewFar = 100.0;
extern uint8_t UseMouse;                                          // the mouse flies the last human seat

// The glyph lists of the game font start here (lists 1000 to 1255).
constexpr uint32_t kGlyphBase = 1000;
