// match_digest.h: a digest of everything a frame of a match changes that a replay or a bot could
// see, for tests that compare two runs of a match frame by frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/globals.h"
#include "game/random.h"
#include "game/world.h"

namespace match_digest {

// 64-bit FNV-1a, byte by byte: small, stable across platforms of one byte order.
struct Digest {
  uint64_t value = 0xcbf29ce484222325ull;
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 0x100000001b3ull;
  }
  template <typename T>
  void AddValue(const T& v) {
    Add(&v, sizeof v);
  }
};

// The aircraft with their projectile and debris lists, the bonus items, the clouds and the random
// generator's state: the game's own digest, which recordings keep.
inline uint64_t FrameDigest() { return World->Match.StateDigest(); }

}  // namespace match_digest
