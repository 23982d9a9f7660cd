// globals.cpp: storage for the program-wide state.
#include "game/globals.h"

TWorld* World = nullptr;
TSound* Sound = nullptr;
platform::Window* MainWindow = nullptr;
uint32_t StartTime = 0;
// All three frame-clock values start at zero and count from StartTime, which is set when the world
// is created.
double FrameStamp = 0.0;
double PrevFrameStamp = 0.0;
double FrameStepCarry = 0.0;
uint8_t CreatingWorld = 0;
int32_t HumanCount = 0;
int32_t BotCount = 0;
std::array<std::string, 4> PlayerNames;
std::array<std::string, 4> BotNames;
// Starts at the four shipped sky pictures; textures.ini may ask for up to kMaxBackgrounds.
int32_t BackgroundCount = 4;
uint8_t UseMouse = 0;
