// random.cpp: the state and steps of the game's random generator.
#include "game/random.h"

namespace {

uint32_t g_seed = 0;

// Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
uint32_t Advance() {
  g_seed = g_seed * 134775813u + 1u;
  return g_seed;
}

}  // namespace

int32_t Random(int32_t n) {
  const uint64_t product = static_cast<uint64_t>(Advance()) * static_cast<uint32_t>(n);
  return static_cast<int32_t>(product >> 32);
}

double Random() { return static_cast<double>(Advance()) / 4294967296.0; }

uint32_t RandomSeed() { return g_seed; }

void SetRandomSeed(uint32_t seed) { g_seed = seed; }

uint32_t SeedFromUtcMilliseconds(uint32_t hours, uint32_t minutes, uint32_t seconds,
                                 uint32_t milliseconds) {
  return ((hours * 60u + minutes) * 60u + seconds) * 1000u + milliseconds;
}
