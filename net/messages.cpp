// messages.cpp: see messages.h.
#include "net/messages.h"

#include <algorithm>
#include <utility>

namespace net {
namespace {

// Builds a message's bytes in the order its fields are written, numbers low byte first, and hands
// them over with Take once the message is complete.
class Writer {
 public:
  void U8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) { Little(v, 2); }
  void U32(uint32_t v) { Little(v, 4); }
  void U64(uint64_t v) { Little(v, 8); }
  // A longer text is cut to `limit` bytes: a 40-byte name with limit 31 goes as a length byte of
  // 31 and its first 31 bytes. Every limit used here is at most 200, so the length fits its one
  // byte.
  void Text(const std::string& text, size_t limit) {
    const size_t size = std::min(text.size(), limit);
    U8(static_cast<uint8_t>(size));
    bytes_.append(text, 0, size);
  }
  void Raw(const uint8_t* data, size_t size) { bytes_.append(reinterpret_cast<const char*>(data), size); }
  std::string Take() { return std::move(bytes_); }

 private:
  // U16(0x1234) appends 0x34 then 0x12.
  void Little(uint64_t v, int size) {
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  std::string bytes_;
};

// Reads from the buffer, and remembers the first thing that was wrong: after it every read gives
// zeros, so a decoder reads on and checks `ok` once at the end of each part.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool ok() const { return problem_.empty(); }
  const std::string& problem() const { return problem_; }
  void Fail(std::string problem) {
    if (problem_.empty()) problem_ = std::move(problem);
  }
  // `at_` only moves forward after Have has checked the bytes are there, so this never wraps below
  // zero.
  size_t Left() const { return bytes_.size() - at_; }

  uint8_t U8() { return static_cast<uint8_t>(Little(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Little(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Little(4)); }
  uint64_t U64() { return Little(8); }
  // The length is checked against `limit` before the buffer, so an oversized length is refused as
  // too long rather than as cut short. Bytes from 0x80 up pass, as Windows-1251 letters must; only
  // 0x00 to 0x1F and 0x7F are refused.
  std::string Text(size_t limit, const char* what) {
    const size_t size = U8();
    if (size > limit) {
      Fail(std::string(what) + " longer than " + std::to_string(limit) + " bytes");
      return {};
    }
    if (!Have(size)) return {};
    std::string text(bytes_.substr(at_, size));
    at_ += size;
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F) {
        Fail(std::string("a control character in ") + what);
        return {};
      }
    }
    return text;
  }
  // When the bytes are not there, `data` is left as it was and the reader fails.
  void Raw(uint8_t* data, size_t size) {
    if (!Have(size)) return;
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(bytes_[at_ + i]);
    at_ += size;
  }

 private:
  // Once a read has failed, this keeps failing, so every later read returns zero and consumes
  // nothing.
  bool Have(size_t size) {
    if (!ok()) return false;
    if (Left() < size) {
      Fail("a message cut short");
      return false;
    }
    return true;
  }
  uint64_t Little(int size) {
    if (!Have(static_cast<size_t>(size))) return 0;
    uint64_t v = 0;
    // Bytes 0x34 0x12 give 0x1234.
    for (int i = 0; i < size; ++i) v |= uint64_t{static_cast<uint8_t>(bytes_[at_ + static_cast<size_t>(i)])} << (8 * i);
    at_ += static_cast<size_t>(size);
    return v;
  }

  std::string_view bytes_;
  size_t at_ = 0;
  std::string problem_;
};

// A person goes as two texts, name then model, each at most kMaxNameBytes.
void WritePerson(Writer& w, const Person& p) {
  w.Text(p.name, kMaxNameBytes);
  w.Text(p.model, kMaxNameBytes);
}

Person ReadPerson(Reader& r) {
  Person p;
  p.name = r.Text(kMaxNameBytes, "a name");
  p.model = r.Text(kMaxNameBytes, "a model name");
  return p;
}

// Which of a frame's fields follow, against the frame before it in the same message. A byte with
// the top bit set stands for 1 to 128 frames (its low seven bits plus one) that change nothing.
enum : uint8_t { kHasControls = 1, kHasPad = 2, kHasJoystick = 4, kHasBotKeys = 8, kAllFields = 15, kSameFrames = 0x80 };

void Write(Writer& w, const Hello& m) {
  w.U16(m.protocol);
  w.Text(m.program_version, kMaxVersionBytes);
  w.U64(m.content_digest);
  w.U8(static_cast<uint8_t>(m.people.size()));
  for (const Person& p : m.people) WritePerson(w, p);
  w.U8(static_cast<uint8_t>(m.bots.size()));
  for (const Person& p : m.bots) WritePerson(w, p);
}

void Write(Writer& w, const Refuse& m) { w.Text(m.reason, kMaxReasonBytes); }

void Write(Writer& w, const Lineup& m) {
  w.U8(m.your_peer);
  w.U8(m.collisions ? 1 : 0);
  w.U8(m.graphics);
  w.U32(static_cast<uint32_t>(m.time_limit));
  w.U32(static_cast<uint32_t>(m.frag_limit));
  w.U32(m.seed);
  w.U8(m.input_delay);
  w.U8(static_cast<uint8_t>(m.seats.size()));
  for (const LineupSeat& s : m.seats) {
    w.U8(s.peer);
    w.U8(s.bot ? 1 : 0);
    WritePerson(w, s.person);
  }
}

// Each frame goes as a byte of flags for the fields that differ from the frame before, then only
// those fields. The first frame is compared against a default SeatInput, which ReadRun starts from
// too. Frames A, A, A, B, with A differing from the default in controls only, go as 0x01 and A's
// controls, then 0x81 (two unchanged frames), then B's flags and fields.
void WriteRun(Writer& w, const Inputs& m) {
  w.U8(m.seat);
  w.U32(m.first_frame);
  w.U8(static_cast<uint8_t>(m.frames.size()));
  SeatInput before;
  size_t same = 0;  // frames that changed nothing, not yet written
  // Splits unchanged frames into runs of at most 128: 300 frames go as 0xFF, 0xFF, 0xAB (the last
  // run is 44 frames, 0x80 | 43).
  auto write_same = [&w, &same] {
    while (same > 0) {
      const size_t run = std::min<size_t>(same, 128);
      w.U8(static_cast<uint8_t>(kSameFrames | (run - 1)));
      same -= run;
    }
  };
  for (const SeatInput& f : m.frames) {
    uint8_t has = 0;
    if (f.controls != before.controls) has |= kHasControls;
    if (f.pad_y != before.pad_y) has |= kHasPad;
    if (f.joy_y != before.joy_y || f.joy_buttons != before.joy_buttons) has |= kHasJoystick;
    if (f.bot_keys != before.bot_keys) has |= kHasBotKeys;
    if (has == 0) {
      ++same;
      continue;
    }
    write_same();
    w.U8(has);
    if (has & kHasControls) w.U16(f.controls);
    if (has & kHasPad) w.U32(f.pad_y);
    if (has & kHasJoystick) {
      w.U32(f.joy_y);
      w.U32(f.joy_buttons);
    }
    if (has & kHasBotKeys) w.Raw(f.bot_keys.data(), f.bot_keys.size());
    // `before` moves only on written frames; a skipped frame equals it anyway.
    before = f;
  }
  // Unchanged frames at the end of the run are written here, or the reader would find fewer frames
  // than the count says.
  write_same();
}

void Write(Writer& w, const Controls& m) {
  w.U32(m.have);
  w.U8(static_cast<uint8_t>(m.runs.size()));
  for (const Inputs& run : m.runs) WriteRun(w, run);
}

void Write(Writer& w, const Digest& m) {
  w.U32(m.frame);
  w.U64(m.digest);
}

void Write(Writer& w, const Bye& m) { w.U32(m.ended_at); }

// At most three people, and one to three people and bots together; the counts are checked before
// the names are read, so a bad count stops the read there.
bool Read(Reader& r, Hello& m) {
  m.protocol = r.U16();
  m.program_version = r.Text(kMaxVersionBytes, "the program version");
  m.content_digest = r.U64();
  const size_t people = r.U8();
  if (r.ok() && people > kMaxPeopleAtAMachine) r.Fail(std::to_string(people) + " people at one machine");
  for (size_t i = 0; i < people && r.ok(); ++i) m.people.push_back(ReadPerson(r));
  const size_t bots = r.U8();
  if (r.ok() && (people + bots == 0 || people + bots > kMaxPeopleAtAMachine)) {
    r.Fail(std::to_string(people + bots) + " seats at one machine");
  }
  for (size_t i = 0; i < bots && r.ok(); ++i) m.bots.push_back(ReadPerson(r));
  return r.ok();
}

bool Read(Reader& r, Refuse& m) {
  m.reason = r.Text(kMaxReasonBytes, "the reason");
  return r.ok();
}

// Any byte but 0 or 1 fails, so a flag has a single encoding.
bool ReadFlag(Reader& r, const char* what) {
  const uint8_t v = r.U8();
  if (v > 1) r.Fail(std::string(what) + " neither 0 nor 1");
  return v == 1;
}

// All fixed fields are read first and the ranges checked after; since Fail keeps only the first
// problem, the order of these checks decides which reason is reported.
bool Read(Reader& r, Lineup& m) {
  m.your_peer = r.U8();
  m.collisions = ReadFlag(r, "collisions");
  m.graphics = r.U8();
  m.time_limit = static_cast<int32_t>(r.U32());
  m.frag_limit = static_cast<int32_t>(r.U32());
  m.seed = r.U32();
  m.input_delay = r.U8();
  const size_t seats = r.U8();
  if (!r.ok()) return false;
  if (m.your_peer > 3) r.Fail("peer number " + std::to_string(m.your_peer));
  if (m.input_delay == 0 || m.input_delay > kMaxInputDelay) r.Fail("input delay " + std::to_string(m.input_delay));
  if (m.graphics > 2) r.Fail("graphics level " + std::to_string(m.graphics));
  if (m.time_limit < 0 || m.frag_limit < 0) r.Fail("a negative limit");
  if (seats == 0 || seats > kMaxSeats) r.Fail(std::to_string(seats) + " seats");
  for (size_t i = 0; i < seats && r.ok(); ++i) {
    LineupSeat seat;
    seat.peer = r.U8();
    seat.bot = ReadFlag(r, "a bot flag");
    seat.person = ReadPerson(r);
    if (r.ok() && seat.peer > 3) r.Fail("peer number " + std::to_string(seat.peer));
    // The people sit before the bots, as a recording keeps them.
    if (r.ok() && !seat.bot && !m.seats.empty() && m.seats.back().bot) r.Fail("a person after a bot");
    m.seats.push_back(std::move(seat));
  }
  return r.ok();
}

// `frame` carries over from one frame to the next, the mirror of WriteRun's `before`, so each
// flags byte reads only the fields that changed.
bool ReadRun(Reader& r, Inputs& m) {
  m.seat = r.U8();
  m.first_frame = r.U32();
  const size_t count = r.U8();
  if (!r.ok()) return false;
  if (m.seat >= kMaxSeats) r.Fail("seat " + std::to_string(m.seat));
  if (count == 0 || count > kMaxFramesInInputs) r.Fail(std::to_string(count) + " frames in one message");
  // The frame after the run, first_frame + count, must fit in 32 bits: a first frame of UINT32_MAX
  // − 1 with a count of 2 is refused.
  if (r.ok() && m.first_frame > UINT32_MAX - count) r.Fail("frames beyond the last frame number");
  SeatInput frame;
  while (m.frames.size() < count && r.ok()) {
    const uint8_t has = r.U8();
    if (has & kSameFrames) {
      const size_t run = static_cast<size_t>(has & ~kSameFrames) + 1;
      // With a count of 5 and 3 frames read, 0x82 (three unchanged frames) fails here rather than
      // overrunning the count.
      if (run > count - m.frames.size()) {
        r.Fail("more unchanged frames than the message holds");
        break;
      }
      m.frames.insert(m.frames.end(), run, frame);
      continue;
    }
    // Fields are still read after this failure; they come back as zeros and the message is refused
    // at the end.
    if (has & ~kAllFields) r.Fail("unknown fields in a frame");
    if (has & kHasControls) frame.controls = r.U16();
    if (has & kHasPad) frame.pad_y = r.U32();
    if (has & kHasJoystick) {
      frame.joy_y = r.U32();
      frame.joy_buttons = r.U32();
    }
    if (has & kHasBotKeys) r.Raw(frame.bot_keys.data(), frame.bot_keys.size());
    // Controls above 0x3FF use bits a seat does not have.
    if (r.ok() && frame.controls > kControlBits) r.Fail("controls beyond the ten a seat has");
    m.frames.push_back(frame);
  }
  return r.ok();
}

bool Read(Reader& r, Controls& m) {
  m.have = r.U32();
  const size_t runs = r.U8();
  if (r.ok() && runs > kMaxSeats) r.Fail(std::to_string(runs) + " seats' runs in one message");
  // ReadRun's result is not needed here: the loop condition stops at the first failure, and Read
  // returns r.ok().
  for (size_t i = 0; i < runs && r.ok(); ++i) {
    Inputs run;
    ReadRun(r, run);
    m.runs.push_back(std::move(run));
  }
  return r.ok();
}

bool Read(Reader& r, Digest& m) {
  m.frame = r.U32();
  m.digest = r.U64();
  return r.ok();
}

bool Read(Reader& r, Bye& m) {
  m.ended_at = r.U32();
  return r.ok();
}

// The body must use up every byte. `message` is assigned only on success, so a refused message
// leaves it unchanged.
template <class M>
bool ReadAs(Reader& r, Message& message) {
  M m;
  if (!Read(r, m)) return false;
  if (r.Left() > 0) {
    r.Fail(std::to_string(r.Left()) + " bytes after the end of a message");
    return false;
  }
  message = std::move(m);
  return true;
}

}  // namespace

// The kind byte is the variant index plus one, which matches Kind's order: Hello, at index 0, is
// 1, and Bye, at index 5, is 6.
std::string Encode(const Message& message) {
  Writer w;
  w.U8(static_cast<uint8_t>(message.index() + 1));
  std::visit([&w](const auto& m) { Write(w, m); }, message);
  return w.Take();
}

bool Decode(std::string_view bytes, Message& message, std::string& problem) {
  if (bytes.empty()) {
    problem = "an empty message";
    return false;
  }
  // The reader gets the body only: the kind byte is read here.
  Reader r(bytes.substr(1));
  bool ok = false;
  switch (static_cast<Kind>(static_cast<uint8_t>(bytes[0]))) {
    case Kind::kHello: ok = ReadAs<Hello>(r, message); break;
    case Kind::kRefuse: ok = ReadAs<Refuse>(r, message); break;
    case Kind::kLineup: ok = ReadAs<Lineup>(r, message); break;
    case Kind::kControls: ok = ReadAs<Controls>(r, message); break;
    case Kind::kDigest: ok = ReadAs<Digest>(r, message); break;
    case Kind::kBye: ok = ReadAs<Bye>(r, message); break;
    default:
      problem = "a message of unknown kind " + std::to_string(static_cast<uint8_t>(bytes[0]));
      return false;
  }
  // The reason is whatever the reader kept first.
  if (!ok) problem = r.problem();
  return ok;
}

}  // namespace net
