// lobby.h: who plays a network match: whether the host takes a joiner, and the seats in order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/messages.h"
#include "net/transport.h"

namespace net {

// What a host knows of itself when a joiner says hello.
struct HostFacts {
  std::string program_version;
  uint64_t content_digest = 0;
  size_t seats_taken = 0;  // by the host's people and the joiners taken so far (not its bots)
};

// What a joiner and its host compare before a match: FNV-1a of every model and model description
// file in the content folder's mesh/, by name. Another file there means another game.
uint64_t ContentFolderDigest(const std::string& content_folder);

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
  // Frames between a key and the frame it counts in; 0 to take it from the round trips measured
  // when the match starts (InputDelayFor).
  uint8_t input_delay = 0;
  // Added to the way a message goes when the delay is worked out: a program that sends once a
  // drawn frame, rather than once a match frame, holds each message up to a drawn frame.
  uint32_t send_slack_ms = 0;
};

// The input delay that lets every peer's controls for a frame reach every other peer before it
// runs that frame: the way from a joiner through the host to another joiner (half of each round
// trip; with one joiner, half of its round trip), and `slack_ms`, in whole frames of 10 ms, and a
// frame more for the frame in progress; 1 to kMaxInputDelay.
uint8_t InputDelayFor(const std::vector<uint32_t>& round_trips_ms, uint32_t slack_ms);
// A joiner's own bots (the arena's plug-ins) come after the host's, in the order they joined.
Lineup MakeLineup(const Rules& rules, const std::vector<Person>& host_people,
                  const std::vector<std::vector<Person>>& joiners, const std::vector<Person>& host_bots,
                  const std::vector<std::vector<Person>>& joiner_bots = {});

// The seats a peer steers in a lineup: what it may send inputs for. The host (peer 0) also steers
// its bots, and a joiner its own bots.
std::vector<uint8_t> SeatsOf(const Lineup& lineup, uint8_t peer);

}  // namespace net

namespace net {

// The host's side before the match: joiners say hello and are taken or refused; at the start each
// gets its lineup.
class HostLobby {
 public:
  struct Joiner {
    PeerId id = 0;
    std::vector<Person> people;
    std::vector<Person> bots;
  };

  HostLobby(Transport& transport, const HostFacts& facts, std::vector<Person> people, std::vector<Person> bots,
            const Rules& rules);
  // The host's own seats and rules as they stand now: its menu may change them until the start.
  void SetHost(std::vector<Person> people, std::vector<Person> bots, const Rules& rules);
  // Takes in what came: a hello is answered at once, taken or refused; anything else before the
  // start, or a second hello, drops that peer.
  void Poll();
  // The joiners taken, in the order they joined.
  const std::vector<Joiner>& Joiners() const { return joiners_; }
  // Lines on what happened, oldest first ("Guest is refused: ...").
  const std::vector<std::string>& Notices() const { return notices_; }
  // Starts the match: sends each joiner its lineup, and gives the host's, with the transport's
  // peer for each joiner's number.
  Lineup Start(std::map<uint8_t, PeerId>& peers);

 private:
  Transport& transport_;
  HostFacts facts_;
  std::vector<Person> people_, bots_;
  Rules rules_;
  std::vector<Joiner> joiners_;
  std::vector<std::string> notices_;
};

// A joiner's side before the match: it says hello and waits for its lineup or a refusal.
class JoinLobby {
 public:
  enum class State { kWaiting, kStarted, kRefused, kGone };
  JoinLobby(Transport& transport, const Hello& hello);
  State Poll();
  const Lineup& lineup() const { return lineup_; }
  const std::string& Reason() const { return reason_; }

 private:
  Transport& transport_;
  State state_ = State::kWaiting;
  Lineup lineup_;
  std::string reason_;
};

}  // namespace net
