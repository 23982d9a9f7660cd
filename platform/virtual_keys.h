// virtual_keys.h: the Windows virtual-key codes that the game's settings file stores and that both
// programs give a meaning of their own, in one place.
#pragma once

#include <array>
#include <cstdint>

namespace vk {

inline constexpr uint8_t kPause = 0x13;
inline constexpr uint8_t kEscape = 0x1B;
inline constexpr uint8_t kApps = 0x5D;  // the Menu key
inline constexpr uint8_t kF1 = 0x70;
inline constexpr uint8_t kF2 = 0x71;

// The keys the game keeps for itself, whatever a player binds: Escape for the menu, Pause, and F1
// and F2 for the volume. The settings program gives them no name, so none can be bound.
inline constexpr std::array<uint8_t, 4> kReservedByTheGame = {kEscape, kPause, kF1, kF2};

}  // namespace vk
