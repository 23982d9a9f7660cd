// player.h: one aircraft of a match, its whole state held in the plug-in record, and the match as
// the aircraft sees it.
//
// An aircraft is handed the match it belongs to when it is made and reaches everything else (the
// frame step, the other seats, sound, pictures, models) through it. Everything here runs on the
// main thread.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "assets/textures.h"
#include "assets/unit3ds.h"
#include "game/model_desc.h"
#include "game/sound.h"
#include "kestrix_bot.h"
#include "platform/audio.h"

class TMatchContext;
class TDisplayLists;

class TPlayer {
 public:
  // A new aircraft's lives, the most a repair brings back.
  static constexpr int32_t kMaxLives = 8;
  // The fastest fire interval in ticks, reached by hit streaks and rapid-fire bonuses, and how long
  // it lasts once reached.
  static constexpr int32_t kTopFireInterval = 10;
  static constexpr float kRapidFireTicks = 2000.0f;
  // How long a puff of damage smoke and of a missile's trail lasts.
  static constexpr float kSmokePuffTicks = 200.0f;
  static constexpr float kTrailPuffTicks = 100.0f;

  // Creates the aircraft of one seat, standing at its start: direction +1 or -1 (the sign of the
  // pitch controls), the spawn point and heading, the unused yaw (0 or 180), the seat colour
  // (0x00BBGGRR) and the seat index. The projectile slots start as 0xFF bytes, so an unused
  // slot's Type reads -1, and IsBot stays 0 until the match start marks the seat.
  TPlayer(TMatchContext& match, int32_t direction, float start_x, float start_y, float start_angle,
          float start_yaw, int32_t color, int32_t seat);

  // Puts the aircraft back at its start, alive, on the ground with the engine off and the gun
  // selected. Lives, frags, ammunition, the fire interval, the hit streak, the projectile list and
  // the engine channel are left alone. A full reset also zeroes the debris records up to and
  // including DebrisLast, which then reads 0, not -1: the caller of a full reset sets it to -1
  // itself when it wants "no debris" (creation and respawn do). Kept: plug-ins read these bytes.
  void Reset(bool full);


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
  // stale bytes. Kept: plug-ins see the list byte for byte, past its count too.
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
  // Sends debris record `part` (0..KX_DEBRIS_CAPACITY - 1) falling from where the aircraft is,
  // thrown sideways either way and upward, by chance.
  void ThrowPart(int32_t part);
  // A hit scored by this aircraft towards its next rapid-fire level.
  void CountHit();
  // Silences this aircraft's engine, if the sound in its slot is still the one it started.
  void StopEngineSound();

  // The record is the aircraft's game state, but for what Carried holds: input mapping and the HUD
  // read and write it directly, and a plug-in receives it byte for byte.
  TPlayerRecord Rec;

  // What the aircraft carries from one frame to the next besides its record, kept with it where a
  // match is saved to be gone back to.
  // The engine's playback counts: whether its slot is freed when the engine stops decides which
  // slot the next engine gets, and the record keeps that.
  struct Carried {
    bool pitched_this_frame = false;
    bool turn_kept = false;
    float cooldown_overrun = 0.0f;
    platform::AudioChannel engine_playback = 0;
  };
  Carried CarriedState() const { return {pitched_this_frame_, turn_kept_, cooldown_overrun_, engine_playback_}; }
  void RestoreCarried(const Carried& carried) {
    pitched_this_frame_ = carried.pitched_this_frame;
    turn_kept_ = carried.turn_kept;
    cooldown_overrun_ = carried.cooldown_overrun;
    engine_playback_ = carried.engine_playback;
  }

 private:
  TMatchContext& match_;
  // Which way the pitch controls of the current frame went: set by PitchUp/PitchDown, read and
  // cleared by EndPitchInput.
  bool pitched_this_frame_ = false;
  bool turn_kept_ = false;
  // How far this frame's step ran past the end of the fire cooldown; used up by the next cooldown.
  float cooldown_overrun_ = 0.0f;
  // The engine's own playback: the record names only its slot, which another sound may take once
  // the engine has stopped.
  platform::AudioChannel engine_playback_ = 0;

  // Draws the projectiles; false when a blast removed at the lowest graphics level ends this
  // aircraft's drawing for the frame.
  bool DrawProjectiles();
  void StartEngineIfOff();
  void AfterPitch(bool reversed, int32_t turn);
  void DetonateMine(int32_t index);
  // Sets the fire cooldown to `ticks`, less what this frame already ran past the last one.
  void StartCooldown(float ticks);
  void RespawnIfDue();

 public:
  bool IsBot() const;
  // True while one of this aircraft's mines lies in the field.
  bool MineLaid() const;
};

inline bool TPlayer::IsBot() const { return Rec.IsBot != 0; }

// What a match draws and sounds with. The run's owner (the world) holds all of it and hands the
// match these pointers; none of them is null while a match runs.
struct TMatchMedia {
  TSound* Sound = nullptr;
  const std::vector<GLuint>* Textures = nullptr;
  const std::vector<ShowingShape>* ShowingShapes = nullptr;  // beside Textures
  TDisplayLists* Lists = nullptr;
  T3DModel* Rocket = nullptr;  // the rocket's model, recoloured per shot; null until loaded
  const std::array<TModelDesc, 4>* Descs = nullptr;  // each seat's model description
  // Per seat, the engine samples loaded; the first is the seat's engine sound.
  const std::array<std::array<platform::AudioSample, 10>, 4>* EngineSounds = nullptr;

  // The picture in a slot (see texture_slots.h), or none while the set is not loaded that far.
  GLuint TextureAt(size_t slot) const {
    return Textures && slot < Textures->size() ? (*Textures)[slot] : 0u;
  }
  // Where that picture can show; anywhere when not known.
  const ShowingShape& ShowingShapeAt(size_t slot) const {
    static const ShowingShape kAnywhere;
    return ShowingShapes && slot < ShowingShapes->size() ? (*ShowingShapes)[slot] : kAnywhere;
  }
};

// The match an aircraft flies in, as the aircraft sees it: the seats, the frame's step, the
// match's flags, its models and media, and the two rules the aircraft sets off but the match
// carries out. The match (TMatch) is what implements it; the aircraft code knows nothing above it.
class TMatchContext {
 public:
  std::vector<std::unique_ptr<TPlayer>> Seats;
  int32_t LastSeat = 0;
  float Dt = 0.0f;
  // Whole ticks of game time that passed with this frame. Clocks that count whole ticks advance by
  // this rather than by a rounded Dt, which would stop them above 200 frames a second and run
  // them fast or slow elsewhere. At Dt = 1 it is 1 every frame.
  int32_t Ticks = 0;
  int32_t Graphics = 1;  // a platform::kGraph level
  uint8_t MatchStopped = 1;
  int32_t MatchFragLimit = 0;
  // One per seat, read afresh at each match for its graphics level.
  std::array<std::unique_ptr<T3DModel>, 4> AircraftModels;
  TMatchMedia Media;

  // Takes `dt` as this frame's step: sets Dt, and Ticks from the steps so far with the fraction
  // that did not make a whole tick carried over to the next frame.
  void SetStep(float dt);
  // The part of a tick carried to the next frame; a recording keeps it from the start of a match,
  // and a replay starts from it.
  double TickCarry() const { return TickFraction; }
  void SetTickCarry(double fraction) { TickFraction = fraction; }

  // The contact pass over all seats (bonus pickup, collisions, ground and ceiling, the death step).
  // Every aircraft's update runs it, so it runs once per seat each frame.
  virtual void UpdateContacts() = 0;
  // Ends the match as it stands: the aircraft freeze and the places are ranked.
  virtual void EndMatch() = 0;

 protected:
  TMatchContext() = default;
  ~TMatchContext() = default;
  TMatchContext(const TMatchContext&) = delete;
  TMatchContext& operator=(const TMatchContext&) = delete;

 private:
  double TickFraction = 0.0;  // game time since the last whole tick, 0 <= it < 1
};
