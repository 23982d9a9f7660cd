// texture_slots.h: where each picture sits in TWorld::Textures, in the order the loading bar
// loads them: the eight effect pictures (misc0..misc7), the two clouds, the sky pictures
// (textures.ini's count), then the nine bonus balls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace slots {

inline constexpr size_t kMiscCount = 8;
inline constexpr size_t kGround = 0;  // the runway strip
inline constexpr size_t kSmoke = 1;
inline constexpr size_t kRing = 2;
inline constexpr size_t kFireball = 3;
inline constexpr size_t kBeam = 4;
inline constexpr size_t kSpark = 5;
inline constexpr size_t kTrail = 6;
inline constexpr size_t kGlow = 7;  // lights, flames and the aircraft's reflections

inline constexpr size_t kCloudFirst = 8;
inline constexpr size_t kCloudCount = 2;
inline constexpr size_t kSkyFirst = kCloudFirst + kCloudCount;
inline constexpr size_t kBonusCount = 9;

constexpr size_t Sky(int32_t index) { return kSkyFirst + static_cast<size_t>(index); }
constexpr size_t Bonus(int32_t kind, int32_t sky_count) {
  return kSkyFirst + static_cast<size_t>(sky_count) + static_cast<size_t>(kind);
}
constexpr size_t Count(int32_t sky_count) { return kSkyFirst + static_cast<size_t>(sky_count) + kBonusCount; }

}  // namespace slots
