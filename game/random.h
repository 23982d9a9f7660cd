// random.h: the game's one random generator, shared by every part that draws a random number.
#pragma once

#include <cstdint>

// The generator is a 32-bit linear congruential one whose sequence is part of the game's rules: a
// match replayed from the same seed with the same inputs must draw the same numbers. Its one state
// lives in random.cpp; nothing keeps a copy of it.

// Advances the seed, then returns the high 32 bits of seed × n: a value in 0..n-1 for n > 0
// (0 for n = 0). n must not be negative.
int32_t Random(int32_t n);

// Advances the seed, then returns seed / 2^32, in [0, 1). Double precision: a float could not hold
// every 32-bit seed and would round the largest ones up to 1.
double Random();

// The seed before the next draw. It is 0 until the world seeds it.
uint32_t RandomSeed();
void SetRandomSeed(uint32_t seed);

// The seed the world sets at construction: the milliseconds since midnight of the current UTC time
// (0 to 86 399 999), from its parts.
uint32_t SeedFromUtcMilliseconds(uint32_t hours, uint32_t minutes, uint32_t seconds,
                                 uint32_t milliseconds);
