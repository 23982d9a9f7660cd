// recording.cpp: see recording.h and docs/recording.md.
#include "game/recording.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace recording {
namespace {

// Decode compares this sequence against the file's first bytes, and Encode writes it first.
constexpr char kMagic[8] = {'K', 'X', 'R', 'E', 'C', '\r', '\n', '\x1a'};
// The plain header is 20 bytes: 8 of magic, then 2 for the format, 2 that Encode writes as zero
// and Decode skips, 4 for the uncompressed body's size and 4 for its CRC-32. The compressed stream
// starts right after them.
constexpr size_t kPlainHeader = sizeof kMagic + 2 + 2 + 4 + 4;
// No match needs more; a file that says so is refused before anything is allocated for it.
constexpr uint32_t kMaxBody = 512u * 1024u * 1024u;
// Writer cuts longer text to this many bytes, and Reader refuses any stored length above it, so
// both sides agree on the limit.
constexpr size_t kMaxText = 1024;

// Which parts of a frame follow its mask.
enum : uint16_t {
  // Mask layout: bit 0 is dt, bits 1–4 are seat controls (seat s at 1 << (1 + s)), bit 5 is the
  // joystick, bits 6–9 are pads, bits 10–13 are bot keys, bit 14 is stop/left and bit 15 is
  // settings. For example, seat 2's pad is 1 << 8 = 0x100. kFormat1Parts covers bits 0–13 only.
  kDt = 1u << 0,
  kSeatControls = 1u << 1,  // four bits, one per seat
  kJoy = 1u << 5,
  kPad = 1u << 6,           // four bits
  kBotKeys = 1u << 10,      // four bits
  kStopped = 1u << 14,
  kSettings = 1u << 15,
  kAllParts = 0xFFFF,
  kFormat1Parts = (1u << 14) - 1,
};

// Appends values to one string, lowest byte first. Floats go in by their bit pattern, so Reader
// gets them back bit for bit, NaNs and negative zero included.
class Writer {
 public:
  void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) { Bytes(v, 2); }
  void U32(uint32_t v) { Bytes(v, 4); }
  void U64(uint64_t v) { Bytes(v, 8); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  void F64(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    U64(bits);
  }
  // A two-byte length, then the bytes. A 1500-byte name is stored as its first 1024 bytes, with
  // length 1024.
  void Text(const std::string& s) {
    const size_t n = std::min(s.size(), kMaxText);
    U16(static_cast<uint16_t>(n));
    out_.append(s, 0, n);
  }
  void Raw(const void* data, size_t n) { out_.append(static_cast<const char*>(data), n); }
  std::string& Out() { return out_; }

 private:
  // Little-endian: U16(0x1234) appends 0x34, then 0x12.
  void Bytes(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  std::string out_;
};

// Reads what Writer wrote, in the same order. After the first read that runs short, ok_ stays
// false and every later read returns zero or empty without moving. Callers can therefore read a
// run of fields and check Ok() once. It holds a reference, so the string must outlive it.
class Reader {
 public:
  explicit Reader(const std::string& in) : in_(in) {}
  bool Ok() const { return ok_; }
  // Decode uses this to refuse bytes left over after the last field.
  bool AtEnd() const { return pos_ == in_.size(); }
  uint8_t U8() { return static_cast<uint8_t>(Bytes(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Bytes(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Bytes(4)); }
  uint64_t U64() { return Bytes(8); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() {
    const uint32_t bits = U32();
    float v = 0.0f;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  double F64() {
    const uint64_t bits = U64();
    double v = 0.0;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  std::string Text() {
    const uint16_t n = U16();
    if (n > kMaxText || !Have(n)) return Fail();
    std::string s = in_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  void Raw(void* data, size_t n) {
    if (!Have(n)) {
      Fail();
      return;
    }
    std::memcpy(data, in_.data() + pos_, n);
    pos_ += n;
  }

 private:
  // pos_ only advances after this check passes, so it never exceeds in_.size() and the subtraction
  // cannot wrap.
  bool Have(size_t n) const { return ok_ && in_.size() - pos_ >= n; }
  std::string Fail() {
    ok_ = false;
    return {};
  }
  uint64_t Bytes(int n) {
    if (!Have(static_cast<size_t>(n))) {
      Fail();
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(in_[pos_ + static_cast<size_t>(i)])) << (8 * i);
    pos_ += static_cast<size_t>(n);
    return v;
  }
  const std::string& in_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// dt is compared by its bytes, not with !=. A NaN that stays the same then marks no change, and a
// move between 0.0 and -0.0 does. The mask that results names exactly the parts WriteFrame stores.
uint16_t ChangedParts(const Frame& f, const Frame& before) {
  uint16_t mask = 0;
  if (std::memcmp(&f.dt, &before.dt, sizeof f.dt) != 0) mask |= kDt;
  for (int s = 0; s < kMaxSeats; ++s) {
    if (f.seat_controls[s] != before.seat_controls[s]) mask |= static_cast<uint16_t>(kSeatControls << s);
    if (f.pad_y[s] != before.pad_y[s]) mask |= static_cast<uint16_t>(kPad << s);
    if (f.bot_keys[s] != before.bot_keys[s]) mask |= static_cast<uint16_t>(kBotKeys << s);
  }
  if (f.joy_y != before.joy_y || f.joy_buttons != before.joy_buttons) mask |= kJoy;
  // stopped and left share one mask bit, and collisions and graphics share another. A change to
  // either field of a pair rewrites both.
  if (f.stopped != before.stopped || f.left != before.left) mask |= kStopped;
  if (f.collisions != before.collisions || f.graphics != before.graphics) mask |= kSettings;
  return mask;
}

// The part order here (mask, dt, seat controls, joystick, pads, bot keys, stop byte, settings) is
// the file format. ReadFrame must follow it exactly.
void WriteFrame(Writer& w, const Frame& f, uint16_t mask) {
  w.U16(mask);
  if (mask & kDt) w.F32(f.dt);
  for (int s = 0; s < kMaxSeats; ++s) {
    if (mask & (kSeatControls << s)) w.U16(f.seat_controls[s]);
  }
  if (mask & kJoy) {
    w.U32(f.joy_y);
    w.U32(f.joy_buttons);
  }
  for (int s = 0; s < kMaxSeats; ++s) {
    if (mask & (kPad << s)) w.U32(f.pad_y[s]);
  }
  for (int s = 0; s < kMaxSeats; ++s) {
    if (mask & (kBotKeys << s)) w.Raw(f.bot_keys[s].data(), f.bot_keys[s].size());
  }
  // One byte: bit 0 is stopped, bit 1 is left, so its value is 0 to 3.
  if (mask & kStopped) w.U8(static_cast<uint8_t>((f.stopped ? 1 : 0) | (f.left ? 2 : 0)));
  if (mask & kSettings) {
    w.U8(f.collisions ? 1 : 0);
    w.I32(f.graphics);
  }
}

// `f` starts as the frame before and takes the parts the mask names.
bool ReadFrame(Reader& r, Frame& f, uint16_t parts) {
  const uint16_t mask = r.U16();
  // Parts the file's format cannot hold are refused. Under kFormat1Parts, a mask with bit 14
  // (0x4000) fails here.
  if ((mask & ~parts) != 0) return false;
  if (mask & kDt) f.dt = r.F32();
  for (int s = 0; s < kMaxSeats; ++s) {
    if (mask & (kSeatControls << s)) f.seat_controls[s] = r.U16();
  }
  if (mask & kJoy) {
    f.joy_y = r.U32();
    f.joy_buttons = r.U32();
  }
  for (int s = 0; s < kMaxSeats; ++s) {
    if (mask & (kPad << s)) f.pad_y[s] = r.U32();
  }
  for (int s = 0; s < kMaxSeats; ++s) {
    if (mask & (kBotKeys << s)) r.Raw(f.bot_keys[s].data(), f.bot_keys[s].size());
  }
  if (mask & kStopped) {
    const uint8_t how = r.U8();
    // Only 0 to 3 can come from WriteFrame, so any other byte means the frame is damaged.
    if (how > 3) return false;
    f.stopped = (how & 1) != 0;
    f.left = (how & 2) != 0;
  }
  if (mask & kSettings) {
    f.collisions = r.U8() != 0;
    f.graphics = r.I32();
  }
  // A read that ran past the body's end leaves the Reader failed, and that failure surfaces here
  // as false.
  return r.Ok();
}

}  // namespace

// Each byte is XORed into the digest, which is then multiplied by the 64-bit FNV prime. Passing
// the result of one call as `digest` to the next hashes the two buffers as if they were joined.
uint64_t Fnv1a(const void* data, size_t size, uint64_t digest) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    digest ^= p[i];
    digest *= 0x100000001b3ull;
  }
  return digest;
}

// The first frame stores every part (mask 0xFFFF), so decoding starts from a whole frame. Later
// frames store only what differs from last_. A frame identical to the one before costs just its
// two-byte mask.
void FrameLog::Add(const Frame& frame) {
  Writer w;
  WriteFrame(w, frame, count_ == 0 ? static_cast<uint16_t>(kAllParts) : ChangedParts(frame, last_));
  bytes_ += w.Out();
  last_ = frame;
  ++count_;
}

// Builds the delta-encoded frames from rec.frames, then encodes as the two-argument form does.
std::string Encode(const Recording& rec) {
  FrameLog frames;
  for (const Frame& f : rec.frames) frames.Add(f);
  return Encode(rec, frames);
}

std::string Encode(const Recording& rec, const FrameLog& frames) {
  Writer body;
  const Header& h = rec.header;
  body.Text(h.program_version);
  body.U8(h.collisions ? 1 : 0);
  body.I32(h.graphics);
  body.I32(h.time_limit);
  body.I32(h.frag_limit);
  body.U32(h.seed);
  body.F64(h.tick_fraction);
  body.I32(h.humans);
  // Seats beyond kMaxSeats and items beyond KX_ITEM_CAPACITY are dropped without notice. Each
  // count is written as one byte.
  const size_t seats = std::min<size_t>(h.seats.size(), kMaxSeats);
  body.U8(static_cast<uint8_t>(seats));
  for (size_t s = 0; s < seats; ++s) {
    body.Text(h.seats[s].name);
    body.Text(h.seats[s].model);
    body.U8(h.seats[s].bot ? 1 : 0);
  }
  body.U64(h.content_digest);
  body.F32(h.bonus_timer);
  const size_t items = std::min<size_t>(h.items.size(), KX_ITEM_CAPACITY);
  body.U8(static_cast<uint8_t>(items));
  for (size_t i = 0; i < items; ++i) {
    const TItemRecord& item = h.items[i];
    body.F32(item.X);
    body.F32(item.Y);
    body.F32(item.Reserved8);
    body.F32(item.Reserved12);
    body.F32(item.Spin);
    body.U8(item.Kind);
    body.I32(item.Lifetime);
  }
  body.I32(h.sky);
  body.I32(h.sky_clock);
  // The frame count, then the frames' delta bytes exactly as FrameLog built them. Decode reads the
  // body's fields in this same order.
  body.U32(frames.Count());
  body.Raw(frames.Bytes().data(), frames.Bytes().size());
  body.U64(rec.final_digest);
  const size_t places = std::min<size_t>(rec.final_places.size(), kMaxSeats);
  body.U8(static_cast<uint8_t>(places));
  for (size_t i = 0; i < places; ++i) body.I32(rec.final_places[i]);

  const std::string& plain = body.Out();
  // compressBound gives the largest output compress2 can produce for this input, so the buffer is
  // big enough. It is then shrunk to the size actually written.
  uLongf packed_size = compressBound(static_cast<uLong>(plain.size()));
  std::string packed(packed_size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(plain.data()),
            static_cast<uLong>(plain.size()), Z_BEST_COMPRESSION);
  packed.resize(packed_size);

  Writer file;
  file.Raw(kMagic, sizeof kMagic);
  file.U16(kFormatVersion);
  file.U16(0);
  // Decode checks the declared size before inflating and this CRC of the uncompressed body
  // afterwards.
  file.U32(static_cast<uint32_t>(plain.size()));
  file.U32(static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(plain.data()), static_cast<uInt>(plain.size()))));
  file.Out() += packed;
  return std::move(file.Out());
}

std::optional<Recording> Decode(const std::string& bytes, std::string& why) {
  // Only the bytes present are compared. Five bytes that match the start of the magic are reported
  // as "truncated", while empty input is reported as not a recording.
  const size_t magic_seen = std::min(bytes.size(), sizeof kMagic);
  if (magic_seen == 0 || std::memcmp(bytes.data(), kMagic, magic_seen) != 0) {
    why = "not a Kestrix recording";
    return std::nullopt;
  }
  if (bytes.size() < kPlainHeader) {
    why = "truncated";
    return std::nullopt;
  }
  Reader head(bytes);
  char magic[sizeof kMagic];
  head.Raw(magic, sizeof magic);
  const uint16_t version = head.U16();
  // The field Encode writes as zero; its value is ignored.
  head.U16();
  const uint32_t body_size = head.U32();
  const uint32_t body_crc = head.U32();
  if (version < kOldestFormat || version > kFormatVersion) {
    why = "recording format " + std::to_string(version) + ", this program reads formats " + std::to_string(kOldestFormat) + " to " + std::to_string(kFormatVersion);
    return std::nullopt;
  }
  // Deflate packs at most about 1032 bytes into one, so a header claiming more than its stream
  // could hold lies, and nothing is allocated for it.
  const uint64_t most = static_cast<uint64_t>(bytes.size() - kPlainHeader) * 1032u + 64u;
  if (body_size > kMaxBody || body_size > most) {
    why = "damaged: it claims " + std::to_string(body_size) + " bytes of match";
    return std::nullopt;
  }
  // Sized to exactly what the header claims. Inflate writes into it and must not overrun it.
  std::string plain(body_size, '\0');
  // Inflated by hand rather than by uncompress2, which reports a cut trailer, a wrong check value
  // and a body longer than the header says alike.
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) {
    why = "cannot be unpacked (out of memory)";
    return std::nullopt;
  }
  const auto packed_size = bytes.size() - kPlainHeader;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + kPlainHeader));
  zs.avail_in = static_cast<uInt>(packed_size);
  zs.next_out = reinterpret_cast<Bytef*>(plain.data());
  zs.avail_out = body_size;
  // One call with all the input and an output buffer of exactly the declared size. The outcome is
  // then sorted out from the return code and the counts left over.
  const int z = inflate(&zs, Z_FINISH);
  // zlib reports a failed Adler-32 check only through this message, with the same code as other
  // broken data.
  const bool bad_check = z == Z_DATA_ERROR && zs.msg != nullptr && std::strcmp(zs.msg, "incorrect data check") == 0;
  const size_t plain_size = body_size - zs.avail_out;
  const bool input_left = zs.avail_in > 0;
  inflateEnd(&zs);
  if (bad_check) {
    why = "damaged: the compressed data's checksum does not match";
    return std::nullopt;
  }
  if (z == Z_DATA_ERROR || z == Z_NEED_DICT || z == Z_STREAM_ERROR || z == Z_MEM_ERROR) {
    why = "damaged: the compressed data is broken";
    return std::nullopt;
  }
  // The output filled up while stream bytes remained, so the body is longer than declared.
  if (z == Z_BUF_ERROR && plain_size == body_size && input_left) {
    why = "damaged: the match is longer than its header says";
    return std::nullopt;
  }
  // Any other code left here, such as Z_BUF_ERROR with input used up, means the stream stopped
  // before its end.
  if (z != Z_STREAM_END) {
    why = "truncated";  // the stream was sound as far as it goes, and stops before its end
    return std::nullopt;
  }
  // The stream ended cleanly but filled less than the declared size.
  if (plain_size != body_size) {
    why = "damaged: the match is shorter than its header says";
    return std::nullopt;
  }
  if (static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(plain.data()), static_cast<uInt>(plain.size()))) != body_crc) {
    why = "damaged: checksum mismatch";
    return std::nullopt;
  }

  Reader r(plain);
  Recording rec;
  rec.format = version;
  Header& h = rec.header;
  // The body's fields are read in Encode's order. A short body leaves the Reader failed, and that
  // is only acted on once the frame count has been read.
  h.program_version = r.Text();
  h.collisions = r.U8() != 0;
  h.graphics = r.I32();
  h.time_limit = r.I32();
  h.frag_limit = r.I32();
  h.seed = r.U32();
  h.tick_fraction = r.F64();
  h.humans = r.I32();
  const uint8_t seats = r.U8();
  if (seats > kMaxSeats) {
    why = "damaged: " + std::to_string(seats) + " seats";
    return std::nullopt;
  }
  for (uint8_t s = 0; s < seats && r.Ok(); ++s) {
    Seat seat;
    seat.name = r.Text();
    seat.model = r.Text();
    seat.bot = r.U8() != 0;
    h.seats.push_back(std::move(seat));
  }
  h.content_digest = r.U64();
  // Format 1 has none of these fields, so they keep Header's defaults.
  if (version >= 2) {
    h.bonus_timer = r.F32();
    const uint8_t items = r.U8();
    if (items > KX_ITEM_CAPACITY) {
      why = "damaged: " + std::to_string(items) + " bonuses on the ground";
      return std::nullopt;
    }
    for (uint8_t i = 0; i < items && r.Ok(); ++i) {
      TItemRecord item{};
      item.X = r.F32();
      item.Y = r.F32();
      item.Reserved8 = r.F32();
      item.Reserved12 = r.F32();
      item.Spin = r.F32();
      item.Kind = r.U8();
      item.Lifetime = r.I32();
      h.items.push_back(item);
    }
    h.sky = r.I32();
    h.sky_clock = r.I32();
  }
  const uint32_t frames = r.U32();
  // Every frame takes at least its two-byte mask: a count beyond that cannot be right.
  if (!r.Ok() || frames > plain.size() / 2) {
    why = "damaged: the header does not fit the match";
    return std::nullopt;
  }
  rec.frames.reserve(frames);
  // `f` carries over between loop passes, so each frame starts as the one before and only its
  // masked parts are replaced. The first frame starts from Frame's defaults.
  Frame f;
  // A format 1 match ran from its first frame to its last without a stop, with the header's
  // settings.
  f.collisions = h.collisions;
  f.graphics = h.graphics;
  const uint16_t parts = version >= 2 ? kAllParts : kFormat1Parts;
  for (uint32_t i = 0; i < frames; ++i) {
    if (!ReadFrame(r, f, parts)) {
      why = "damaged: frame " + std::to_string(i + 1) + " cannot be read";
      return std::nullopt;
    }
    rec.frames.push_back(f);
  }
  rec.final_digest = r.U64();
  const uint8_t places = r.U8();
  if (places > kMaxSeats) {
    why = "damaged: " + std::to_string(places) + " places";
    return std::nullopt;
  }
  for (uint8_t i = 0; i < places; ++i) rec.final_places.push_back(r.I32());
  // Bytes left after the last place mean the body does not match the format.
  if (!r.Ok() || !r.AtEnd()) {
    why = "damaged: the match's end cannot be read";
    return std::nullopt;
  }
  return rec;
}

// The whole file is read into memory, then decoded. A decode error is prefixed with the path.
std::optional<Recording> Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read: " + std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  std::string why;
  std::optional<Recording> rec = Decode(bytes.str(), why);
  if (!rec) error = path + ": " + why;
  return rec;
}

bool Save(const std::string& path, const Recording& recording, std::string& error) {
  FrameLog frames;
  for (const Frame& f : recording.frames) frames.Add(f);
  return Save(path, recording, frames, error);
}

bool Save(const std::string& path, const Recording& recording, const FrameLog& frames, std::string& error) {
  // The file is written beside the target under a ".part" name and then renamed over it, so the
  // target never holds a partly written file.
  const std::string temporary = path + ".part";
  {
    // The inner scope closes the stream before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    const std::string bytes = Encode(recording, frames);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      error = path + ": cannot be written: " + std::strerror(errno);
      out.close();
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code ec;
  // The error_code overload reports failure in `ec` instead of throwing. The temporary is then
  // removed.
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = path + ": cannot be written: " + ec.message();
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace recording
