// field.h: the playing field's geometry. The match is played in one plane, 4.7 in front of the
// camera, between the runway and the ceiling, and an aircraft leaving one side comes in at the other.
#pragma once

namespace field {

inline constexpr float kPlaneDepth = -4.7f;  // where aircraft, shots and bonuses are drawn
inline constexpr float kGroundY = -3.0f;     // the runway: landings, crashes, wrecks, bonuses, shots
inline constexpr float kJustBelowGround = -3.01f;  // where a thing below the ground is put back to
inline constexpr float kCeilingY = 3.5f;     // flying above it is a crash, as into the ground
inline constexpr float kWrapX = 4.5f;        // an aircraft past ±kWrapX comes in 2 kWrapX away

}  // namespace field
