// net_game.h: the game played over a network. `kestrix --host` opens the game as ever, with a
// line under the menu naming who has joined; its "new game" starts the match for every peer.
// `kestrix --join ADDRESS[:PORT]` connects first, says who sits at it, and waits on the menu for
// the host to start. The match then runs the same on every machine (net/world_match.h), at the
// tuned step whatever the display, and each machine records it as it records any match.
#pragma once

#include <cstdint>
#include <string>

namespace net {

struct NetGameOptions {
  bool host = false;
  uint16_t port = 0;    // the host's port (the default one when 0)
  std::string address;  // the host's ADDRESS[:PORT], for a joiner
};

// The arguments of a network game, when argv holds them: --host [--port N], or --join
// ADDRESS[:PORT] [--port N]. Returns 0 when they are not a network game's, 1 when they are (and
// `options` is filled), 2 when they are wrong (`problem` says how).
int ParseNetGameArguments(int argc, char** argv, NetGameOptions& options, std::string& problem);

// Runs the game as host or joiner until the player leaves it; the program's exit code. A host
// that cannot open its port, or a joiner whose host is not found, does not answer or refuses it,
// says so in one line and a message box, and ends with 1.
int RunNetGame(const NetGameOptions& options);

}  // namespace net
