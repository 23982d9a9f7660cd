// input.cpp: the controls at the end of each frame — global keys, joystick, mouse as joystick, the
// bot plug-in's keys, and each seat's nine controls.
#include <algorithm>

#include "game/arith.h"
#include "game/globals.h"
#include "game/sound.h"
#include "game/world.h"
#include "platform/keyboard.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"

namespace {


// Joystick Y runs 0..65535; only the ends steer, the middle is a dead band.
constexpr uint32_t kClimbAbove = 45535;
constexpr uint32_t kDiveBelow = 20000;
constexpr uint32_t kStickCentre = 32768;
constexpr uint32_t kButtonFire = 1;
constexpr uint32_t kButtonNextWeapon = 2;

bool Pressed(const platform::KeyboardSnapshot& keys, uint8_t code) { return keys[code] > 127; }

}  // namespace

void TWorld::ProcessInput() {
  platform::KeyboardSnapshot keys{};
  platform::ReadKeyboardSnapshot(keys);

  if (Pressed(keys, vk::kEscape)) {
    if (Mode == kModeAbout) Mode = kModeMenu;
    if (Mode == kModeGame) {
      Mode = kModeMenu;
      Match.MatchStopped = 1;
      platform::ShowCursor(true);
      Sound->Pause();
    }
  }
  // 0.3 a tick, so the volume changes as fast at any frame rate.
  const float volume_step = 0.3f * static_cast<float>(Match.Ticks);
  if (Pressed(keys, vk::kF1)) {
    Sound->Volume = std::max(0.0f, Sound->Volume - volume_step);
    Sound->ApplyVolume();
  }
  if (Pressed(keys, vk::kF2)) {
    Sound->Volume = std::min(100.0f, Sound->Volume + volume_step);
    Sound->ApplyVolume();
  }

  if (UseJoystick) {
    // A stick pulled out mid-match reads as centred with its buttons up until it is back, rather
    // than holding the last climb or dive for the rest of the match.
    if (!platform::JoyGetPos(Joy)) Joy = platform::JoyPosition{kStickCentre, kStickCentre, 0, 0};
    StickActive = Joy.y < kDiveBelow || Joy.y > kClimbAbove || Joy.buttons != 0 ? 1 : 0;
  } else {
    StickActive = 0;
  }
  if (Match.MatchStopped) return;

  // A bot presses the keys bound to its seat; its state overrides the physical keys.
  for (int32_t b = 0; b <= Match.LastBot && b < 4; ++b) {
    const int32_t seat = HumanCount + b;
    if (seat < 0 || seat > 3) continue;
    for (int k = 0; k < 9; ++k) keys[Keys[seat][k]] = BotKeys[b][k] != 0 ? platform::kKeyPressed : 0;
  }

  const int32_t stick_seat = HumanCount - 1;
  if (stick_seat >= 0 && stick_seat <= 3) {
    // The keyboard wins over the stick for the frame.
    for (int k = 0; k < 9; ++k) {
      if (Pressed(keys, Keys[stick_seat][k])) StickActive = 0;
    }
  }

  if (UseMouse) {
    if (XButtonHeld) {
      StickActive = 1;
    } else {
      // The cursor is put back in the middle every frame, so any movement up or down during the
      // frame steers at nearly full strength for that frame only.
      int cx = 0;
      int cy = 0;
      platform::GetCursorPos(cx, cy);
      StickActive = 0;
      Joy.y = 30000;
      if (Height / 2 > cy) {
        Joy.y = 65534;
        StickActive = 1;
      } else if (Height / 2 < cy) {
        Joy.y = 0;
        StickActive = 1;
      }
      if (Joy.buttons != 0) StickActive = 1;
      platform::SetCursorPos(MainWindow, Width / 2, Height / 2);
    }
  }

  for (int32_t s = 0; s <= Match.LastSeat && s < 4; ++s) {
    std::array<bool, 9> pressed{};
    for (int k = 0; k < 9; ++k) pressed[k] = Pressed(keys, Keys[s][k]);
    ApplySeatControls(s, pressed, s == stick_seat && StickActive);
  }
}

void TWorld::ApplySeatControls(int32_t seat, const std::array<bool, 9>& pressed, bool stick) {
  TPlayer& player = *Match.Seats[static_cast<size_t>(seat)];
  player.Rec.SwordDrawn = 0;
  if (!player.Rec.Dead) {
    if (pressed[KX_KEY_UP] || (stick && Joy.y > kClimbAbove)) {
      player.PitchUp(stick ? static_cast<float>(static_cast<int64_t>(Joy.y) - kClimbAbove) / 20000.0f : 1.0f);
    }
    if (pressed[KX_KEY_DOWN] || (stick && Joy.y < kDiveBelow)) {
      player.PitchDown(stick ? static_cast<float>(static_cast<int64_t>(kDiveBelow) - Joy.y) / 20000.0f : 1.0f);
    }
    if (pressed[KX_KEY_FIRE] || (stick && Joy.buttons == kButtonFire)) player.FireWeapon();
    if (pressed[KX_KEY_NEXT_WEAPON] || (stick && Joy.buttons == kButtonNextWeapon)) {
      if (player.Rec.RequestedWeapon == -1) {
        Joy.buttons = 0;  // a wheel click is used once
        player.NextWeapon();
      }
    }
    for (int k = KX_KEY_WEAPON_0; k <= KX_KEY_WEAPON_4; ++k) {
      const int32_t weapon = k - KX_KEY_WEAPON_0;
      if (pressed[k] && weapon != player.Rec.Weapon) player.SelectWeapon(weapon);
    }
  }
  player.EndPitchInput();
}
