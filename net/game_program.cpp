// game_program.cpp: the game's entry point: a network game when the arguments ask for one, the
// game at one keyboard (or a replay) otherwise.
#include <cstdio>
#include <string>

#include "game/game_main.h"
#include "net/net_game.h"

int main(int argc, char** argv) {
  net::NetGameOptions options;
  std::string problem;
  switch (net::ParseNetGameArguments(argc, argv, options, problem)) {
    case 1:
      return net::RunNetGame(options);
    case 2:
      std::fprintf(stderr, "kestrix: %s (see kestrix --help)\n", problem.c_str());
      return 2;
    default:
      return RunGame(argc, argv);
  }
}
