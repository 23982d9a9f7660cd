// messages.h: what the peers of a network match say to each other, as bytes. Every message starts
// with its kind; numbers are little-endian; a text is a length byte and that many bytes
// (Windows-1251, as the game's names are), never a NUL or a control character. Decoding checks
// every length and range against the buffer and the limits below, and refuses, with a reason, any
// message that breaks one: a peer's bytes are never trusted. docs/netplay.md gives the layout.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace net {

inline constexpr uint16_t kProtocol = 1;
inline constexpr size_t kMaxSeats = 4;
inline constexpr size_t kMaxPeopleAtAMachine = 3;  // a joiner brings at most three: the host has one seat at least
inline constexpr size_t kMaxNameBytes = 31;
inline constexpr size_t kMaxVersionBytes = 31;
inline constexpr size_t kMaxReasonBytes = 200;
inline constexpr size_t kMaxFramesInInputs = 32;
inline constexpr uint8_t kMaxInputDelay = 50;  // frames: half a second
inline constexpr uint16_t kControlBits = 0x3FF;  // the nine controls and "steered by the stick"

enum class Kind : uint8_t { kHello = 1, kRefuse = 2, kLineup = 3, kControls = 4, kDigest = 5, kBye = 6 };

struct Person {
  std::string name;   // as the HUD shows it
  std::string model;  // the aircraft's model name, from the person's own settings
  bool operator==(const Person&) const = default;
};

// A joiner's first word: who it is, what it runs, who sits at it.
struct Hello {
  uint16_t protocol = kProtocol;
  std::string program_version;
  uint64_t content_digest = 0;  // as a recording's: the model and description files
  std::vector<Person> people;   // 0 to 3
  // Seats flown by plug-ins at the joiner (the arena's); people and bots together are 1 to 3.
  std::vector<Person> bots;
  bool operator==(const Hello&) const = default;
};

// The host's answer to a joiner it will not take, in one line.
struct Refuse {
  std::string reason;
  bool operator==(const Refuse&) const = default;
};

struct LineupSeat {
  uint8_t peer = 0;  // whose seat: 0 the host, 1 to 3 the joiners in the order they joined
  bool bot = false;
  Person person;     // the name the HUD shows and the model flown
  bool operator==(const LineupSeat&) const = default;
};

// The host's rules and seats, sent to every peer as the match starts.
struct Lineup {
  uint8_t your_peer = 0;  // the receiver's own number
  bool collisions = false;
  uint8_t graphics = 0;    // 0 to 2
  int32_t time_limit = 0;  // hundredths of a second, 0 for none
  int32_t frag_limit = 0;
  uint32_t seed = 0;
  // Frames between a key and the frame it counts in, the same for every peer: 1 to kMaxInputDelay.
  uint8_t input_delay = 1;
  std::vector<LineupSeat> seats;  // 1 to 4
  bool operator==(const Lineup&) const = default;
};

// One seat's controls for one frame: the words a recording keeps for it.
struct SeatInput {
  uint16_t controls = 0;  // kControlBits at most
  uint32_t pad_y = 0xFFFFFFFFu;
  uint32_t joy_y = 0;
  uint32_t joy_buttons = 0;
  std::array<uint8_t, 9> bot_keys{};
  bool operator==(const SeatInput&) const = default;
};

// A seat's controls for a run of frames from first_frame.
struct Inputs {
  uint8_t seat = 0;
  uint32_t first_frame = 0;
  std::vector<SeatInput> frames;  // 1 to kMaxFramesInInputs
  bool operator==(const Inputs&) const = default;
};

// Controls for the seats the sender sends the receiver, a run each; sent unreliably and again in
// the next messages, so that a lost one costs nothing.
struct Controls {
  // The first frame the sender still lacks of the seats the receiver sends it: what the receiver
  // need not send again.
  uint32_t have = 0;
  // 0 to kMaxSeats: with none, the message only says what the sender has, and that it is there.
  std::vector<Inputs> runs;
  bool operator==(const Controls&) const = default;
};

// The match's state digest after a frame, compared between the peers every second.
struct Digest {
  uint32_t frame = 0;
  uint64_t digest = 0;
  bool operator==(const Digest&) const = default;
};

// A peer leaving, on purpose: midway, or at the end of its match once the others have all it sent.
struct Bye {
  uint32_t ended_at = 0;  // the frame its match ended at; 0 when it leaves midway
  bool operator==(const Bye&) const = default;
};

using Message = std::variant<Hello, Refuse, Lineup, Controls, Digest, Bye>;

std::string Encode(const Message& message);

// The message in `bytes`, or false with `problem` saying what is wrong with it.
bool Decode(std::string_view bytes, Message& message, std::string& problem);

}  // namespace net
