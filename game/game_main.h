// game_main.h: the whole game program, from its arguments to its exit code: the window, then the
// loop until the quit event. The game's main() is only this; a test harness may set things up
// around it (virtual controllers, for one) and run the real program in its own process.
#pragma once

int RunGame(int argc, char** argv);
