// sound.cpp: the game's sound player over the platform's audio output.
#include "game/sound.h"

#include <cmath>
#include <cstdio>
#include <string>

TSound::TSound() {
  // A failed open is only reported on stderr; the output is still started and every later call
  // goes ahead as usual.
  if (!platform::AudioOpen(kFrequency)) {
    std::fprintf(stderr, "Kestrix plays silently, with no sound output (%s).\n", platform::AudioOpenError().c_str());
  }
  platform::AudioStart();
}

TSound::~TSound() { platform::AudioClose(); }

void TSound::FreeSamples(std::span<platform::AudioSample> list) {
  for (platform::AudioSample& sample : list) {
    platform::AudioFreeSample(sample);
    // Zero marks the entry free, so LoadSample can fill it again.
    sample = 0;
  }
}

int TSound::FirstFreeSlot() const {
  // Scans in order, so the lowest free slot is always taken; -1 when all 21 hold a sound.
  for (int i = 0; i < kChannelSlots; ++i) {
    if (Channels[i] == 0) return i;
  }
  return -1;
}

// Rounded to nearest with ties to even, as the default floating-point mode rounds.
int TSound::RoundedVolume() const { return static_cast<int>(std::nearbyint(Volume)); }

int TSound::LoadSample(std::string_view directory, std::string_view name, std::span<platform::AudioSample> list) {
  // The first entry that is 0 gets this load, and its index is returned whatever AudioLoadSample
  // gives back.
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] != 0) continue;
    std::string path(directory);
    path += '/';
    for (const char c : name) path += c == '\\' ? '/' : c;
    list[i] = platform::AudioLoadSample(path, kMaxPlaybacks);
    return static_cast<int>(i);
  }
  return -1;
}

int TSound::Play(int index, bool loop, std::span<const platform::AudioSample> list, int pan) {
  const int slot = FirstFreeSlot();
  // A looping sound with no slot to stop it by would play for the rest of the run.
  if (slot < 0 && loop) return -1;
  // An index outside `list` plays sample handle 0 instead of reading past the end.
  const platform::AudioSample sample = index >= 0 && static_cast<size_t>(index) < list.size() ? list[index] : 0;
  const platform::AudioChannel channel = platform::AudioPlaySample(sample, RoundedVolume(), pan, loop);
  // Reached with `loop` only when `slot` is at least 0, because of the early return above.
  if (loop) Channels[slot] = channel;
  return slot;
}

void TSound::PlayEffect(SoundEffect effect, float x) {
  // Trunc(x * 20): -90 to 90 across the plane.
  Play(effect, false, Samples, static_cast<int>(static_cast<double>(x) * 20.0));
}

platform::AudioChannel TSound::PlaybackIn(int slot) const {
  return slot >= 0 && slot < kChannelSlots ? Channels[slot] : 0;
}

void TSound::SetPan(int slot, platform::AudioChannel playback, int pan) {
  // The slot must still hold this very playback, so a reused slot keeps its new sound's pan.
  if (playback == 0 || PlaybackIn(slot) != playback) return;
  if (platform::AudioChannelIsActive(playback)) platform::AudioSetChannelAttributes(playback, -1, pan);
}

void TSound::StopChannel(int slot) {
  if (slot < 0 || slot >= kChannelSlots) return;
  platform::AudioStopChannel(Channels[slot]);
  Channels[slot] = 0;
}

void TSound::ApplyVolume() { platform::AudioSetEveryVolume(RoundedVolume()); }

void TSound::Pause() { platform::AudioPause(); }

void TSound::Resume() { platform::AudioStart(); }

void TSound::Restart() {
  platform::AudioStop();
  // Clearing every entry drops the handles of the previous match, so each slot is free again.
  Channels.fill(0);
  platform::AudioStart();
}
