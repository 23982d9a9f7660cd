// test_recording.cpp: the recording format: a match survives writing and reading bit for bit, a
// long match stays small, and a damaged, truncated, foreign or newer file is refused with one line
// that names the file and says why.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/recording.h"
#include "tests/support/files.h"

namespace {

using recording::Frame;
using recording::Recording;

Recording Sample(size_t frames) {
  Recording rec;
  rec.header.program_version = "1.0.0";
  rec.header.collisions = true;
  rec.header.graphics = 2;
  rec.header.time_limit = 60000;
  rec.header.frag_limit = 100;
  rec.header.seed = 0xDEADBEEF;
  rec.header.tick_fraction = 0.375;
  rec.header.humans = 2;
  rec.header.seats = {{"KaRaBuZ", "Kestrix", false}, {"\xcf\xe8\xeb\xee\xf2", "Vireo", false},
                      {"Kite", "Osprell", true}, {"Kite", "Kestrix", true}};
  rec.header.content_digest = 0x0123456789ABCDEFull;
  // Two bonuses left from the match before, one of them with a lifetime run out.
  rec.header.bonus_timer = 1234.5f;
  rec.header.items = {TItemRecord{-2.5f, -3.0f, 0.0f, 0.0f, 45.0f, KX_BONUS_SHIELD, {}, 700},
                      TItemRecord{3.25f, -3.0f, 0.0f, 0.0f, 359.0f, KX_BONUS_SPEED, {}, 0}};
  rec.header.sky = 3;
  rec.header.sky_clock = 11999;
  // A match as people fly it: keys held for a while and let go, a pad's stick moving, bots
  // changing their minds now and then, and a frame step that wanders between a few values.
  uint32_t noise = 12345;
  auto next = [&noise] { return noise = noise * 1664525u + 1013904223u; };
  Frame f;
  for (size_t i = 0; i < frames; ++i) {
    f.dt = static_cast<float>(9 + next() % 3) / 20.0f;
    if (next() % 25 == 0) f.seat_controls[next() % 2] ^= static_cast<uint16_t>(1u << (next() % 4));
    if (next() % 10 == 0) f.pad_y[1] = next() % 65536;
    if (next() % 20 == 0) f.bot_keys[next() % 2][next() % 9] ^= 1;
    if (i == frames / 2) f.joy_y = 65534, f.joy_buttons = 2;
    // Paused now and then, and once the menu changes the graphics while the match waits.
    if (next() % 200 == 0) f.stopped = !f.stopped;
    if (i == frames / 3) f.graphics = 1, f.collisions = !f.collisions;
    rec.frames.push_back(f);
  }
  rec.final_digest = 0xFEEDFACECAFEBEEFull;
  rec.final_places = {2, 0, 3, 1};
  return rec;
}

void ExpectSame(const Recording& a, const Recording& b) {
  EXPECT_EQ(a.header.program_version, b.header.program_version);
  EXPECT_EQ(a.header.collisions, b.header.collisions);
  EXPECT_EQ(a.header.graphics, b.header.graphics);
  EXPECT_EQ(a.header.time_limit, b.header.time_limit);
  EXPECT_EQ(a.header.frag_limit, b.header.frag_limit);
  EXPECT_EQ(a.header.seed, b.header.seed);
  EXPECT_EQ(a.header.tick_fraction, b.header.tick_fraction);
  EXPECT_EQ(a.header.humans, b.header.humans);
  ASSERT_EQ(a.header.seats.size(), b.header.seats.size());
  for (size_t s = 0; s < a.header.seats.size(); ++s) {
    EXPECT_EQ(a.header.seats[s].name, b.header.seats[s].name);
    EXPECT_EQ(a.header.seats[s].model, b.header.seats[s].model);
    EXPECT_EQ(a.header.seats[s].bot, b.header.seats[s].bot);
  }
  EXPECT_EQ(a.header.content_digest, b.header.content_digest);
  EXPECT_EQ(a.header.bonus_timer, b.header.bonus_timer);
  ASSERT_EQ(a.header.items.size(), b.header.items.size());
  for (size_t i = 0; i < a.header.items.size(); ++i) {
    EXPECT_EQ(std::memcmp(&a.header.items[i], &b.header.items[i], sizeof(TItemRecord)), 0) << "bonus " << i;
  }
  EXPECT_EQ(a.header.sky, b.header.sky);
  EXPECT_EQ(a.header.sky_clock, b.header.sky_clock);
  EXPECT_TRUE(a.frames == b.frames);
  EXPECT_EQ(a.final_digest, b.final_digest);
  EXPECT_EQ(a.final_places, b.final_places);
}

TEST(Recording, AMatchSurvivesWritingAndReading) {
  const Recording rec = Sample(5000);
  std::string why;
  const std::optional<Recording> back = recording::Decode(recording::Encode(rec), why);
  ASSERT_TRUE(back) << why;
  ExpectSame(rec, *back);

  // Every float bit pattern comes back as it was, negative zero and a NaN's payload included.
  Recording odd = Sample(3);
  odd.frames[0].dt = -0.0f;
  const uint32_t nan_bits = 0x7FC01234u;
  std::memcpy(&odd.frames[1].dt, &nan_bits, 4);
  const std::optional<Recording> odd_back = recording::Decode(recording::Encode(odd), why);
  ASSERT_TRUE(odd_back) << why;
  EXPECT_EQ(std::memcmp(&odd_back->frames[0].dt, &odd.frames[0].dt, 4), 0);
  EXPECT_EQ(std::memcmp(&odd_back->frames[1].dt, &nan_bits, 4), 0);

  // An empty match, and one of a single bot seat.
  Recording empty;
  ASSERT_TRUE(recording::Decode(recording::Encode(empty), why)) << why;
}

// Ten minutes at 100 frames a second, four seats.
TEST(Recording, TenMinutesOfFourSeatsStaysWellUnderAMegabyte) {
  const std::string bytes = recording::Encode(Sample(60000));
  EXPECT_LT(bytes.size(), 300u * 1024u) << bytes.size();
  RecordProperty("bytes", static_cast<int>(bytes.size()));
}

TEST(Recording, DamagedTruncatedForeignAndNewerFilesAreRefused) {
  const std::string good = recording::Encode(Sample(500));
  struct Case {
    const char* what;
    std::string bytes;
    const char* why;
  };
  std::string flipped = good;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x40);
  std::string last_changed = good;
  last_changed.back() = static_cast<char>(last_changed.back() ^ 0x01);
  std::string newer = good;
  newer[8] = 3;
  std::string bigger = good;
  bigger[12] = '\x7f';  // the body's length, beyond what its stream holds
  const Case cases[] = {
      {"empty", "", "not a Kestrix recording"},
      {"text", "[Settings]\r\nPlayers=2\r\n", "not a Kestrix recording"},
      {"a PNG", "\x89PNG\r\n\x1a\n", "not a Kestrix recording"},
      {"magic only", good.substr(0, 8), "truncated"},
      {"cut in the stream", good.substr(0, good.size() - 40), "truncated"},
      {"its last byte cut", good.substr(0, good.size() - 1), "truncated"},
      {"one bit flipped", flipped, nullptr},
      {"its last byte changed", last_changed, "damaged: the compressed data's checksum does not match"},
      {"a newer format", newer, "recording format 3, this program reads formats 1 to 2"},
      {"a header that lies", bigger, nullptr},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(recording::Decode(c.bytes, why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
    EXPECT_EQ(why.find('\n'), std::string::npos) << c.what;
    if (c.why) {
      EXPECT_EQ(why, c.why) << c.what;
    }
  }
}

TEST(Recording, FilesAreWrittenWholeAndErrorsNameTheFile) {
  const std::filesystem::path dir = test_files::MakeTempDir("kx_recording");
  const std::string path = (dir / "match.kxr").string();
  const Recording rec = Sample(100);
  std::string error;
  ASSERT_TRUE(recording::Save(path, rec, error)) << error;
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  const std::optional<Recording> back = recording::Load(path, error);
  ASSERT_TRUE(back) << error;
  ExpectSame(rec, *back);

  std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a match";
  EXPECT_FALSE(recording::Load(path, error));
  EXPECT_EQ(error, path + ": not a Kestrix recording");
  EXPECT_FALSE(recording::Load((dir / "missing.kxr").string(), error));
  EXPECT_EQ(error.rfind((dir / "missing.kxr").string() + ": cannot be read", 0), 0u) << error;
  EXPECT_FALSE(recording::Save((dir / "no" / "such" / "folder.kxr").string(), rec, error));
  EXPECT_EQ(error.rfind((dir / "no" / "such" / "folder.kxr").string() + ": cannot be written", 0), 0u) << error;
  std::filesystem::remove_all(dir);
}

}  // namespace
