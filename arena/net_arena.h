// net_arena.h: a match between bot plug-ins on different machines. The host's arena takes joiners
// until it has as many as it waits for, then starts the match by its own options; every peer runs
// the same frames, prints the same result table and, asked to, writes the same recording. With no
// display to pace it, the match runs as fast as the peers exchange frames.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct NetArenaOptions {
  bool host = false;
  std::string address;  // the host's ADDRESS[:PORT], for a joiner
  uint16_t port = 0;    // the host's port
  int peers = 1;        // joiners the host waits for
  std::vector<std::string> bot_files;  // this machine's bot seats, one plug-in each
  std::string base_dir;
  // The host's rules; a joiner's are not asked.
  int32_t time_limit = 60000;
  int32_t frag_limit = 50;
  int32_t graphics = 1;
  bool collisions = true;
  uint32_t seed = 1;
  uint8_t input_delay = 0;  // frames; 0 to follow the round trips measured as the match starts
  unsigned call_limit_ms = 1000;
  uint32_t wait_seconds = 60;   // for the joiners to come, or for the host to start
  uint32_t silence_ms = 3000;
  // Frames at the clock's pace, ten milliseconds each, as the game runs them, rather than as fast as
  // the peers exchange them.
  bool paced = false;
  uint32_t send_interval_ms = 0;  // at most one controls message to a peer in this long
  std::string record_dir;       // when set, the match goes to record_dir/match-<seed>.kxr
  std::string program_version;
};

// Plays one network match, printing to `out` who joins, what happens to the peers, and the result
// table; a failure goes to standard error in one line. Returns the program's exit code: 0 for a
// match played to its end, 1 otherwise.
int PlayNetArenaMatch(const NetArenaOptions& options, std::FILE* out);
