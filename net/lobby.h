// lobby.h: who plays a network match: whether the host takes a joiner, and the seats in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/messages.h"

namespace net {

// What a host knows of itself when a joiner says hello.
struct HostFacts {
  std::string program_version;
  uint64_t content_digest = 0;
  size_t seats_taken = 0;  // by the host's people and the joiners taken so far (not its bots)
};

// Why the host refuses this joiner, in one line naming what differs; empty when it takes it. A
// joiner is refused for another protocol, another program version, other content (models and
// descriptions), or more people than seats are left.
std::string AdmissionProblem(const Hello& hello, const HostFacts& host);

// The seats of the match: the host's people, then each joiner's in the order they joined, then the
// host's bots, four at most; bots beyond the fourth seat stay out. `joiners[i]` is peer i + 1.
struct Rules {
  bool collisions = false;
  uint8_t graphics = 0;
  int32_t time_limit = 0;
  int32_t frag_limit = 0;
  uint32_t seed = 0;
};
Lineup MakeLineup(const Rules& rules, const std::vector<Person>& host_people,
                  const std::vector<std::vector<Person>>& joiners, const std::vector<Person>& host_bots);

// The seats a peer steers in a lineup: what it may send inputs for. The host (peer 0) also steers
// its bots.
std::vector<uint8_t> SeatsOf(const Lineup& lineup, uint8_t peer);

}  // namespace net
