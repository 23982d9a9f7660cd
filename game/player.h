// player.h: one aircraft of a match, its whole state held in the plug-in record.
//
// The aircraft works on the one world (the program-wide `World`): its frame step, its flags and
// the other seats. Everything here runs on the main thread.
#pragma once

#include <cstdint>

#include "kestrix_bot.h"
#include "platform/audio.h"

class TPlayer {
 public:
  // Creates the aircraft of one seat, standing at its start: direction +1 or -1 (the sign of the
  // pitch controls), the spawn point and heading, the unused yaw (0 or 180), the seat colour
  // (0x00BBGGRR) and the seat index. The projectile slots start as 0xFF bytes, so an unused
  // slot's Type reads -1, and IsBot stays 0 until the match start marks the seat.
  TPlayer(int32_t direction, float start_x, float start_y, float start_angle, float start_yaw,
          int32_t color, int32_t seat);

  // Puts the aircraft back at its start, alive, on the ground with the engine off and the gun
  // selected. Lives, frags, ammunition, the fire interval, the hit streak, the projectile list and
  // the engine channel are left alone. A full reset also zeroes the debris records up to and
  // including DebrisLast, which then reads 0, not -1: the caller of a full reset sets it to -1
  // itself when it wants "no debris" (creation and respawn do).
  void Reset(bool full);

  bool IsBot() const { return Rec.IsBot != 0; }

  // One frame of this aircraft: timers, contacts, projectiles, flight or the falling wreck,
  // weapon change, limits; then its drawing. While the match is stopped only the drawing runs.
  void Update();
  // Drawing of the aircraft and its projectiles. Drawing belongs to the frame's state: it draws
  // random numbers for the flames and turns the propeller, so headless runs keep it too.
  void Draw();

  // The two pitch controls, strength 0..1 (1 for a key). The first one used after a spawn starts
  // the engine. Called only for a living aircraft of a running match, at most once each per frame,
  // PitchUp first; EndPitchInput then closes the frame's input for this seat, also when no pitch
  // control was used and when the aircraft is a wreck.
  void PitchUp(float strength);
  void PitchDown(float strength);
  // The extra turn rate survives into the next frame only when this frame's last pitch control
  // kept turning the way the one before it did; no control, a reversal or a wreck resets it.
  void EndPitchInput();

  // Weapon controls, each frame while held, in this order: fire, next weapon, select weapon n.
  void FireWeapon();
  void NextWeapon();
  void SelectWeapon(int32_t weapon);

  // Appends one entry to the projectile list (five for a sword); a full list drops it silently.
  void AddProjectile(int32_t type, int32_t kind, float angle, int32_t color, float x, float y,
                     float z);
  // Deletes entry `index`: the later entries move down by one and the vacated last slot keeps its
  // stale bytes.
  void RemoveProjectile(int32_t index);
  // Moves every entry by `step` ticks and removes those that leave the field. Sword segments act
  // only in the remainder step of a frame.
  void StepProjectiles(float step, bool remainder_step);
  // Trails, flight times and particle lives; run once per frame.
  void UpdateProjectileTimers();

  // This aircraft's projectiles against the aircraft of seat `seat` (never its own).
  void CheckHits(int32_t seat);

  // Shared bookkeeping of the hit rules. The aircraft has just been lowered to `Lives` (0..8):
  // the part that number stands for breaks off and starts falling.
  void BreakOffPart();
  // A hit scored by this aircraft towards its next rapid-fire level.
  void CountHit();
  // True while one of this aircraft's mines lies in the field.
  bool MineLaid() const;
  // Silences this aircraft's engine, if the sound in its slot is still the one it started.
  void StopEngineSound();

  // The record is the aircraft's only game state: input mapping and the HUD read and write it
  // directly, and a plug-in receives it byte for byte.
  TPlayerRecord Rec;

 private:
  // Which way the pitch controls of the current frame went: set by PitchUp/PitchDown, read and
  // cleared by EndPitchInput.
  bool pitched_this_frame_ = false;
  bool turn_kept_ = false;
  // The engine's own playback: the record names only its slot, which another sound may take once
  // the engine has stopped.
  platform::AudioChannel engine_playback_ = 0;

  // Draws the projectiles; false when a blast removed at the lowest graphics level ends this
  // aircraft's drawing for the frame.
  bool DrawProjectiles();
  void StartEngineIfOff();
  void AfterPitch(bool reversed, int32_t turn);
  void DetonateMine(int32_t index);
  void RespawnIfDue();
};
