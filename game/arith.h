// arith.h: the rounding and angle helpers that the game's rules are written in.
#pragma once

#include <cmath>
#include <cstdint>

namespace kx {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesToRadians = kPi / 180.0;

// Nearest integer, ties to even (0.5 -> 0, 1.5 -> 2, 2.5 -> 2): the game's rounding everywhere.
inline int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Drops the fraction toward zero.
inline int32_t Trunc(double v) { return static_cast<int32_t>(v); }

inline float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

inline double CosDegrees(double degrees) { return std::cos(degrees * kDegreesToRadians); }
inline double SinDegrees(double degrees) { return std::sin(degrees * kDegreesToRadians); }

// The stereo pan of a sound made at horizontal position x: -90 to 90 across the plane.
inline int32_t PanAt(float x) { return Trunc(static_cast<double>(x) * 20.0); }

// Two things touch when their positions differ by at most 0.4 across and 0.3 up.
inline bool Touch(float ax, float ay, float bx, float by) {
  return std::fabs(ax - bx) <= 0.4f && std::fabs(ay - by) <= 0.3f;
}

}  // namespace kx
