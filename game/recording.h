// recording.h: a match as a file: what shaped it (settings, seed, seats, the content it was played
// with) and, frame by frame, the time step and the controls, so that it can be played again
// exactly without the bot plug-ins. docs/recording.md describes the format byte by byte.
//
// The controls are taken where the frame applies them to the seats, after the keyboard, the pads,
// joystick 1 or the mouse and the plug-ins have all been read: a replay feeds them back at the
// same place.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrix_bot.h"

namespace recording {

inline constexpr uint16_t kFormatVersion = 2;
// Format 1 lacks the state a match inherits from the one before and the per-frame stop and
// settings; a file of it still plays the match it holds when that match was the first of its run.
inline constexpr uint16_t kOldestFormat = 1;
inline constexpr int kMaxSeats = 4;
// In a frame's seat controls, the bit for joystick 1 (or the mouse) steering the seat.
inline constexpr uint16_t kStickBit = 1u << 9;
// A seat's controller stick when it has none connected.
inline constexpr uint32_t kNoPad = 0xFFFFFFFFu;

struct Seat {
  std::string name;   // as the HUD shows it (Windows-1251)
  std::string model;  // the model's name, as the settings give it
  bool bot = false;
};

struct Header {
  std::string program_version;  // the version of the program that recorded the match
  bool collisions = false;
  int32_t graphics = 0;
  int32_t time_limit = 0;  // hundredths of a second; 0 for none
  int32_t frag_limit = 0;
  uint32_t seed = 0;
  // The part of a tick the frames before the match left over: the first frames' whole ticks
  // depend on it.
  double tick_fraction = 0.0;
  int32_t humans = 0;  // the first `humans` seats are people, the rest bots
  std::vector<Seat> seats;
  // FNV-1a (64 bits) of the model and model description files the seats flew, in seat order: a
  // replay with different content would not be the same match.
  uint64_t content_digest = 0;
  // What a match inherits from the one before it in the same run: the bonuses lying on the ground
  // and the bonus timer. And the sky picture shown and how far it is toward the next, for the look.
  float bonus_timer = 0.0f;
  std::vector<TItemRecord> items;
  int32_t sky = 0;
  int32_t sky_clock = 0;
};

// One frame's controls, as the seats received them.
struct Frame {
  float dt = 0.0f;  // the frame step, in ticks
  // Per seat: bit k (0..8) set while control k is held; bit 9 while joystick 1 (or the mouse)
  // steers the seat.
  std::array<uint16_t, kMaxSeats> seat_controls{};
  // Joystick 1 (or the mouse as one) as the last human seat reads it.
  uint32_t joy_y = 0;
  uint32_t joy_buttons = 0;
  // Per seat, its controller's stick (0..65535), or kNoPad.
  std::array<uint32_t, kMaxSeats> pad_y{kNoPad, kNoPad, kNoPad, kNoPad};
  // Per bot slot, the key bytes its plug-in returned.
  std::array<std::array<uint8_t, 9>, kMaxSeats> bot_keys{};
  // Whether the match was stopped as the frame began (the Pause key, its end), and the collisions
  // and graphics settings it ran with: the menu may change them while a match waits.
  bool stopped = false;
  // Whether the player left the match for the menu during the frame (Esc), which stops it before
  // the frame's controls are applied: they were read, but never reached the aircraft.
  bool left = false;
  bool collisions = false;
  int32_t graphics = 0;

  bool operator==(const Frame& other) const = default;
};

struct Recording {
  // The format the file was written in; Encode always writes kFormatVersion.
  uint16_t format = kFormatVersion;
  Header header;
  std::vector<Frame> frames;
  // A digest of the match's state after the last frame, and the places it ended with (seat
  // numbers, best first), for checking a replay.
  uint64_t final_digest = 0;
  std::vector<int32_t> final_places;
};

// Frames as the file keeps them, each only what changed since the one before: how a match is held
// while it is recorded, a few bytes a frame rather than a Frame's eighty, so that an hour at a
// thousand frames a second stays small.
class FrameLog {
 public:
  void Add(const Frame& frame);
  uint32_t Count() const { return count_; }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  Frame last_;
  uint32_t count_ = 0;
};

// The file's bytes: a short plain header, then the body compressed with zlib. Each frame stores
// only what changed since the one before.
std::string Encode(const Recording& recording);
// The same with the frames from `frames` (recording.frames is not read).
std::string Encode(const Recording& recording, const FrameLog& frames);

// Reads the bytes of a recording. On failure returns nothing and says why in a few words ("not a
// Kestrix recording", "truncated", "damaged: checksum mismatch", "format 2, this program reads 1",
// ...), never more than one line.
std::optional<Recording> Decode(const std::string& bytes, std::string& why);

// Reads a file; the error is one line that names the file and says why.
std::optional<Recording> Load(const std::string& path, std::string& error);
// Writes a file atomically (a temporary beside it, then renamed over); the error is one line that
// names the file.
bool Save(const std::string& path, const Recording& recording, std::string& error);
bool Save(const std::string& path, const Recording& recording, const FrameLog& frames, std::string& error);

// FNV-1a, 64 bits, continued from `digest`.
uint64_t Fnv1a(const void* data, size_t size, uint64_t digest = 0xcbf29ce484222325ull);

}  // namespace recording
