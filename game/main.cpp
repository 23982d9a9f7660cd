// main.cpp: the game's entry point.
#include "game/game_main.h"

int main(int argc, char** argv) { return RunGame(argc, argv); }
