// input.cpp: the controls at the end of each frame — global keys, joystick, mouse as joystick, the
// bot plug-in's keys, and each seat's nine controls.
#include <algorithm>

#include "game/arith.h"
#include "game/globals.h"
#include "game/screens.h"
#include "game/sound.h"
#include "game/world.h"
#include "platform/keyboard.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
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

// How hard a stick beyond the dead band pitches: nothing at its edge, full strength at the end.
float ClimbStrength(uint32_t y) { return static_cast<float>(static_cast<int64_t>(y) - kClimbAbove) / 20000.0f; }
float DiveStrength(uint32_t y) { return static_cast<float>(static_cast<int64_t>(kDiveBelow) - y) / 20000.0f; }

constexpr uint32_t kPadNoticeMs = 3000;
using recording::kStickBit;

}  // namespace

void TWorld::PollPads() {
  const std::vector<platform::PadChange> changes = Pads.Poll();
  // The controllers found at the first look were there from the start: nothing to say.
  if (!PadsPolled) {
    PadsPolled = true;
    return;
  }
  for (const platform::PadChange& change : changes) {
    // Only a human seat flies with its controller; say which one gained or lost it.
    for (int32_t seat = 0; seat < HumanCount && seat < 4; ++seat) {
      if (SeatPads[static_cast<size_t>(seat)] != change.number) continue;
      const std::string& name = PlayerNames[static_cast<size_t>(seat)];
      const std::string notice = change.connected ? screens::Tr("Controller {number} connected: {name}")
                                                  : screens::Tr("Controller {number} disconnected, on the keyboard: {name}");
      Notice = screens::Fill(notice, {{"{number}", std::to_string(change.number)}, {"{name}", name}});
      NoticeUntil = platform::TimeGetTime() + kPadNoticeMs;
    }
  }
}

void TWorld::ProcessInput() {
  FrameControls = recording::Frame{};
  FrameControls.dt = Match.Dt;
  for (size_t b = 0; b < BotKeys.size() && b < FrameControls.bot_keys.size(); ++b) {
    std::copy(BotKeys[b].begin(), BotKeys[b].end(), FrameControls.bot_keys[b].begin());
  }
  if (ReplayFrame && Mode == kModeGame) {
    ApplyRecordedControls(*ReplayFrame);
    return;
  }
  ReadControls();
  if (!Match.MatchStopped) ApplySeats(FrameControls);
}

void TWorld::ReadControls() {
  platform::KeyboardSnapshot keys{};
  platform::ReadKeyboardSnapshot(keys);

  // A file without controllers for the seats plays exactly as before: nothing is opened.
  const bool pads_in_use = std::any_of(SeatPads.begin(), SeatPads.end(), [](int32_t pad) { return pad != 0; });
  if (pads_in_use) {
    PollPads();
    // Start on a human seat's controller is Esc.
    for (int32_t seat = 0; seat < HumanCount && seat < 4; ++seat) {
      if (Pads.Reading(SeatPads[static_cast<size_t>(seat)]).menu) keys[vk::kEscape] = platform::kKeyPressed;
    }
  }

  if (Pressed(keys, vk::kEscape)) {
    if (Mode == kModeAbout) Mode = kModeMenu;
    if (Mode == kModeGame) {
      // The controls read below go nowhere now; a recording says so, or a replay would apply them.
      FrameControls.left = Match.MatchStopped == 0;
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

  const int32_t stick_seat = StickSeat >= 0 ? StickSeat : HumanCount - 1;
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

  FrameControls.joy_y = Joy.y;
  FrameControls.joy_buttons = Joy.buttons;
  for (int32_t s = 0; s <= Match.LastSeat && s < 4; ++s) {
    std::array<bool, 9> pressed{};
    for (int k = 0; k < 9; ++k) pressed[k] = Pressed(keys, Keys[s][k]);
    // A seat's controller presses its keys, the d-pad the climb and dive keys; the left stick
    // pitches with its deflection, as the joystick does.
    std::optional<uint32_t> pad_y;
    const int32_t pad = SeatPads[static_cast<size_t>(s)];
    if (pad != 0 && s < HumanCount && Pads.Connected(pad)) {
      const platform::PadReading& r = Pads.Reading(pad);
      pressed[KX_KEY_UP] = pressed[KX_KEY_UP] || r.up;
      pressed[KX_KEY_DOWN] = pressed[KX_KEY_DOWN] || r.down;
      pressed[KX_KEY_FIRE] = pressed[KX_KEY_FIRE] || r.fire;
      pressed[KX_KEY_NEXT_WEAPON] = pressed[KX_KEY_NEXT_WEAPON] || r.next_weapon;
      pad_y = r.y;
    }
    const bool stick = s == stick_seat && StickActive;
    uint16_t held = stick ? kStickBit : 0;
    for (int k = 0; k < 9; ++k) held = static_cast<uint16_t>(held | (pressed[k] ? 1u << k : 0u));
    FrameControls.seat_controls[static_cast<size_t>(s)] = held;
    FrameControls.pad_y[static_cast<size_t>(s)] = pad_y.value_or(recording::kNoPad);
  }
}

void TWorld::ApplyRecordedControls(const recording::Frame& frame) {
  Joy.y = frame.joy_y;
  Joy.buttons = frame.joy_buttons;
  FrameControls = frame;
  if (Match.MatchStopped || frame.left) return;
  ApplySeats(frame);
}

void TWorld::ApplySeats(const recording::Frame& frame) {
  for (int32_t s = 0; s <= Match.LastSeat && s < 4; ++s) {
    const uint16_t held = frame.seat_controls[static_cast<size_t>(s)];
    std::array<bool, 9> pressed{};
    for (int k = 0; k < 9; ++k) pressed[k] = (held >> k & 1u) != 0;
    const uint32_t pad = frame.pad_y[static_cast<size_t>(s)];
    ApplySeatControls(s, pressed, (held & kStickBit) != 0,
                      pad == recording::kNoPad ? std::nullopt : std::optional<uint32_t>(pad));
  }
}

void TWorld::ApplySeatControls(int32_t seat, const std::array<bool, 9>& pressed, bool stick,
                               std::optional<uint32_t> pad_y) {
  TPlayer& player = *Match.Seats[static_cast<size_t>(seat)];
  player.Rec.SwordDrawn = 0;
  if (!player.Rec.Dead) {
    // A key (or the d-pad) pitches at full strength; a pad's stick, like the joystick, with its
    // deflection beyond the dead band.
    const bool stick_climbs = stick && Joy.y > kClimbAbove, stick_dives = stick && Joy.y < kDiveBelow;
    const bool pad_climbs = pad_y && *pad_y > kClimbAbove, pad_dives = pad_y && *pad_y < kDiveBelow;
    // With the stick active its strength counts, as it always has (keys held with the mouse
    // flying included), unless only the controller's stick asks.
    if (pressed[KX_KEY_UP] || stick_climbs || pad_climbs) {
      player.PitchUp(stick && (stick_climbs || !pad_climbs) ? ClimbStrength(Joy.y)
                     : pressed[KX_KEY_UP]                     ? 1.0f
                                                              : ClimbStrength(*pad_y));
    }
    if (pressed[KX_KEY_DOWN] || stick_dives || pad_dives) {
      player.PitchDown(stick && (stick_dives || !pad_dives) ? DiveStrength(Joy.y)
                       : pressed[KX_KEY_DOWN]                ? 1.0f
                                                             : DiveStrength(*pad_y));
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
