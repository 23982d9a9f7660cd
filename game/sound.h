// sound.h: the game's sound player: effect samples, looping engine sounds, volume and pause.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/audio.h"

// The effect samples by their index in TSound::Samples ("<index + 1>.wav").
enum SoundEffect : int {
  kSoundGunShot = 1,
  kSoundExplosion = 2,  // missile hit, mine detonation, collision, crash
  kSoundWeaponChanged = 3,
  kSoundRocketLaunched = 4,
  kSoundSword = 5,
  kSoundMineLaid = 6,
  kSoundRefused = 7,  // the weapon cannot be changed
  kSoundBonus = 8,
};

// One object for the whole run (the program-wide `Sound`). Looping sounds are named by their slot
// in `Channels`; one-shot effects keep no slot. Without an output device every operation still
// runs and nothing sounds; nothing here ever shows a message.
class TSound {
 public:
  static constexpr int kChannelSlots = 21;
  static constexpr int kEffectSamples = 21;
  static constexpr int kMaxPlaybacks = 20;  // simultaneous playbacks of one sample
  static constexpr int kFrequency = 44100;

  std::array<platform::AudioChannel, kChannelSlots> Channels{};  // looping sounds playing; 0 = free
  std::array<platform::AudioSample, kEffectSamples> Samples{};   // entry n is "<n+1>.wav"; 0 = free
  float Volume = 0;                                              // 0 to 100, set by the world

  // Opens and starts the output; whether that worked is not asked, so the game plays on silently.
  TSound();
  // Stops everything, frees every sample and closes the output.
  ~TSound();
  TSound(const TSound&) = delete;
  TSound& operator=(const TSound&) = delete;

  // Frees every sample of `list` and sets its entries back to 0.
  static void FreeSamples(std::span<platform::AudioSample> list);

  // Loads "<directory>/<name>" into the first 0 entry of `list` and returns that entry's index; a
  // file that does not load leaves the entry 0 (so the next load takes it). -1 when the list is full.
  // Backslashes in `name` count as slashes: names may come from description files made on Windows.
  int LoadSample(std::string_view directory, std::string_view name, std::span<platform::AudioSample> list);
  // Plays list[index] at the current volume and `pan`. A looping sound takes the first free slot
  // and that slot number is returned; a one-shot returns the first free slot but leaves it free.
  // With every slot taken a one-shot still plays, a looping sound does not, and -1 is returned.
  int Play(int index, bool loop, std::span<const platform::AudioSample> list, int pan);
  // Plays one of the effects once, panned at horizontal position x of the plane.
  void PlayEffect(SoundEffect effect, float x);
  // The playback of the looping sound in `slot`; 0 when the slot is free or out of range.
  platform::AudioChannel PlaybackIn(int slot) const;
  // Moves the pan of the looping sound in `slot`, if it still plays and is still `playback`: a slot
  // that was freed and has since been taken by another sound is left alone.
  void SetPan(int slot, platform::AudioChannel playback, int pan);
  // Stops the sound in `slot` and frees the slot.
  void StopChannel(int slot);
  // Gives every sound playing the current volume: the engines in whatever slots they hold (a dead
  // aircraft's freed slot may lie before them), and the effects still sounding.
  void ApplyVolume();
  void Pause();    // the whole output, until Resume
  void Resume();
  // Stops every sound, frees every slot, and runs the output again: each match starts with the
  // whole table for its engines, however many matches came before.
  void Restart();

 private:
  int FirstFreeSlot() const;
  int RoundedVolume() const;
};
