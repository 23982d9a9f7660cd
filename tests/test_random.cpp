// test_random.cpp: the shared random generator's sequence, bounds and clock seed.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/random.h"

namespace {

// The expected sequence is worked out here with 64-bit arithmetic, independently of the
// generator's code: seed' = (seed × 134775813 + 1) mod 2^32.
uint64_t Next(uint64_t seed) { return (seed * 134775813ull + 1ull) % 4294967296ull; }

TEST(Random, FirstIntegersFromUnseededState) {
  SetRandomSeed(0);
  // Hand-worked: 0 → 1 → 134775814 → 134775813 × 134775814 + 1 mod 2^32.
  ASSERT_EQ(Next(0), 1u);
  ASSERT_EQ(Next(1), 134775814u);
  uint64_t seed = 0;
  for (int i = 0; i < 6; ++i) {
    seed = Next(seed);
    const int64_t expected = static_cast<int64_t>((seed * 2000ull) >> 32);
    EXPECT_EQ(Random(2000), expected) << "draw " << i;
    EXPECT_EQ(RandomSeed(), seed) << "draw " << i;
  }
}

TEST(Random, FirstDrawFromZeroSeedIsZeroWhateverTheRange) {
  // The world draws its first bonus timer before it seeds the generator; with seed 0 the first
  // draw sees seed 1, whose product with any n < 2^32 has a zero high word.
  SetRandomSeed(0);
  EXPECT_EQ(Random(2000), 0);
  EXPECT_EQ(RandomSeed(), 1u);
}

TEST(Random, RealsAndIntegersShareOneSequenceFromAChosenSeed) {
  const uint32_t start = 0xDEADBEEFu;
  SetRandomSeed(start);
  uint64_t seed = start;
  for (int i = 0; i < 4; ++i) {
    seed = Next(seed);
    EXPECT_EQ(Random(), static_cast<double>(seed) / 4294967296.0) << "real draw " << i;
    seed = Next(seed);
    EXPECT_EQ(Random(100), static_cast<int64_t>((seed * 100ull) >> 32)) << "integer draw " << i;
  }
}

TEST(Random, RealKeepsEveryBitOfTheSeedAndStaysBelowOne) {
  // Start from the seed whose successor is 2^32 - 1, the largest real the generator can give; a
  // float would round it up to 1. That seed is (2^32 - 2) × a^-1 mod 2^32, with the inverse of the
  // multiplier a found by Newton's iteration (each step doubles the correct low bits).
  uint64_t inverse = 134775813ull;
  for (int i = 0; i < 5; ++i) inverse = (inverse * (2ull - 134775813ull * inverse)) % 4294967296ull;
  const uint64_t seed = (4294967294ull * inverse) % 4294967296ull;
  ASSERT_EQ(Next(seed), 4294967295ull);
  SetRandomSeed(static_cast<uint32_t>(seed));
  const double r = Random();
  EXPECT_EQ(r, 4294967295.0 / 4294967296.0);
  EXPECT_LT(r, 1.0);
}

TEST(Random, IntegerStaysBelowItsBoundUpToTheLargestRange) {
  const int32_t bounds[] = {1, 2, 3, 7, 100, 2000, 65536, 1000000007, 0x7FFFFFFF};
  SetRandomSeed(12345u);
  for (const int32_t n : bounds) {
    for (int i = 0; i < 2000; ++i) {
      const int32_t r = Random(n);
      ASSERT_GE(r, 0) << "n " << n;
      ASSERT_LT(r, n) << "n " << n;
    }
  }
  // The very top of the seed range with the largest bound still lands inside it.
  SetRandomSeed(0xFFFFFFFFu);
  const uint64_t seed = Next(0xFFFFFFFFu);
  EXPECT_EQ(Random(0x7FFFFFFF), static_cast<int64_t>((seed * 0x7FFFFFFFull) >> 32));
}

TEST(Random, ClockSeedCountsMillisecondsSinceMidnight) {
  EXPECT_EQ(SeedFromUtcMilliseconds(0, 0, 0, 0), 0u);
  EXPECT_EQ(SeedFromUtcMilliseconds(0, 0, 1, 5), 1005u);
  EXPECT_EQ(SeedFromUtcMilliseconds(0, 2, 3, 4), 123004u);
  EXPECT_EQ(SeedFromUtcMilliseconds(13, 45, 30, 250), 49530250u);
  EXPECT_EQ(SeedFromUtcMilliseconds(23, 59, 59, 999), 86399999u);
}

}  // namespace
