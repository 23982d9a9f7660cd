// test_golden_records.cpp: whole bot matches, fixed by their seed, against records kept from an
// earlier build: the simulation's every byte (aircraft with their projectile and debris lists,
// bonus items, clouds, the random seed) digested each frame into a running chain, the chain kept
// every 30 frames (so a difference shows within 30 frames of where it began), and the main
// figures written out in full every few hundred frames. A change to how the code is arranged must leave every line the
// same; a change that means to alter play says so in its commit and writes the file again:
//
//   KX_WRITE_GOLDEN=1 build/tests/golden_records_tests
//
// (the file is tests/golden/match_records.txt in the source tree).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "arena/arena_core.h"
#include "game/globals.h"
#include "game/random.h"
#include "game/world.h"
#include "tests/support/match_digest.h"
#include "tests/support/message_capture.h"

namespace {

using match_digest::Digest;
using match_digest::FrameDigest;

// The figures a person reads when a digest differs: where each aircraft is and how it stands.
std::string FullLine(int64_t frame) {
  std::ostringstream line;
  line << "frame " << frame << " seed " << RandomSeed() << " items " << World->Match.ItemCount << " clouds "
       << World->Match.Clouds.Count;
  char buffer[160];
  for (const auto& seat : World->Match.Seats) {
    const TPlayerRecord& r = seat->Rec;
    std::snprintf(buffer, sizeof buffer, " | x %a y %a angle %a speed %a frags %d lives %d shots %d dead %d",
                  static_cast<double>(r.X), static_cast<double>(r.Y), static_cast<double>(r.Angle),
                  static_cast<double>(r.Speed), r.Frags, r.Lives, r.ProjectileCount, r.Dead);
    line << buffer;
  }
  return line.str();
}

struct GoldenMatch {
  const char* name;
  int32_t idle_seats;
  int32_t bots;
  bool collisions;
  int32_t graphics;
  uint32_t seed;
};

// Two, three and four seats; collisions on and off; the lowest and the highest graphics level.
constexpr GoldenMatch kMatches[] = {
    {"two kites, collisions, graphics 2", 0, 2, true, 2, 3},
    {"idle and two kites, no collisions, graphics 0", 1, 2, false, 0, 5},
    {"four kites, collisions, graphics 0", 0, 4, true, 0, 8},
    {"idle and three kites, no collisions, graphics 2", 1, 3, false, 2, 13},
};
constexpr int64_t kFrames = 3000;
constexpr int64_t kChainEvery = 30;
constexpr int64_t kFullEvery = 300;

std::string PlayAll() {
  std::ostringstream out;
  for (const GoldenMatch& m : kMatches) {
    ArenaOptions o;
    o.base_dir = KX_BASE_DIR;
    o.idle_seats = m.idle_seats;
    o.bot_files.assign(static_cast<size_t>(m.bots), KX_KITE_BOT);
    o.collisions = m.collisions;
    o.graphics = m.graphics;
    o.time_limit = 60000;
    o.frag_limit = 99999;
    o.max_frames = kFrames;
    o.match_seconds = 0;
    o.call_limit_ms = 0;
    std::vector<uint64_t> digests;
    std::vector<std::string> full;
    Digest chain;
    o.on_frame = [&](int64_t frame) {
      chain.AddValue(FrameDigest());
      if (frame % kChainEvery == 0) digests.push_back(chain.value);
      if (frame % kFullEvery == 0) full.push_back(FullLine(frame));
    };
    ArenaMatch match;
    std::string error;
    if (!PlayArenaMatch(o, m.seed, match, error)) {
      ADD_FAILURE() << m.name << ": " << error;
      continue;
    }
    out << "match " << m.name << ", seed " << m.seed << ", " << match.frames << " frames\n";
    // The chain, eight values to a line.
    for (size_t i = 0; i < digests.size(); ++i) {
      char hex[20];
      std::snprintf(hex, sizeof hex, "%016" PRIx64, digests[i]);
      out << hex << ((i % 8 == 7 || i + 1 == digests.size()) ? "\n" : " ");
    }
    for (const std::string& line : full) out << line << "\n";
  }
  return out.str();
}

TEST(GoldenRecords, FixedSeedMatchesPlayAsRecorded) {
  FailOnAnyMessageBox();
  const std::string path = std::string(KX_SOURCE_DIR) + "/tests/golden/match_records.txt";
  const std::string actual = PlayAll();
  if (std::getenv("KX_WRITE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << actual;
    GTEST_SKIP() << "wrote " << path;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden records at " << path;
  const std::string expected((std::istreambuf_iterator<char>(in)), {});
  if (actual == expected) return;
  // Report the first line that differs, not two files of digests.
  std::istringstream a(actual), e(expected);
  std::string la, le;
  for (int line = 1;; ++line) {
    const bool more_a = static_cast<bool>(std::getline(a, la)), more_e = static_cast<bool>(std::getline(e, le));
    if (!more_a && !more_e) break;
    if (la != le || more_a != more_e) {
      FAIL() << "line " << line << " differs\n  recorded: " << le << "\n  now:      " << la;
    }
  }
}

}  // namespace
