// audio.cpp: the sound output over SDL2_mixer, or mixed offline by the same rules, with handles
// that outlive nothing they named.
#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"

namespace platform {
namespace {

// 1024 frames at 44100 Hz is 23 ms per mix: a sound reaches the speaker at most about two game
// frames (10 ms each) after the event that started it, well inside what reads as "at once" for a
// gun shot, and a pan change follows the aircraft just as closely. Smaller buffers would gain
// little that anyone hears and leave the mixing thread only a few milliseconds of slack against
// the software GL renderer, which on a small machine keeps every core busy: an underrun clicks,
// a few milliseconds more latency does not.
constexpr int kMixBufferFrames = 1024;
// Mixer channels to begin with; more are added when every one of them is playing.
constexpr int kInitialMixChannels = 32;
constexpr int kMixChannelGrowth = 32;
// A WAV larger than this is not a sound effect; refusing it keeps a stray file from filling memory.
constexpr size_t kMaxWavBytes = 64u << 20;

struct Sample {
  AudioSample handle = 0;
  Mix_Chunk* chunk = nullptr;  // the device's copy
  std::vector<int16_t> pcm;    // the offline output's: interleaved stereo frames
  int max_playbacks = 1;
};

// Left and right levels, 0 to 255, as SDL_mixer's panning takes them.
struct PanLevels {
  uint8_t left = 255;
  uint8_t right = 255;
};

// What plays, or last played, on one mixer channel. A handle whose channel has gone silent, or
// has been given to a later playback with a handle of its own, reaches nothing.
struct Voice {
  AudioChannel handle = 0;
  AudioSample sample = 0;
  // The offline output's own mixer state; on the device SDL_mixer keeps it.
  bool playing = false;
  bool loop = false;
  size_t position = 0;  // the next frame of the sample to mix
  int volume = MIX_MAX_VOLUME;
  PanLevels pan;
};

struct Output {
  bool open = false;
  bool offline = false;
  bool paused = false;  // offline; the device's pause is the device's own
  SDL_AudioDeviceID device = 0;
  int frequency = 0;
  std::vector<Sample> samples;
  std::vector<Voice> voices;  // one per mixer channel
};

Output output;
bool offline_chosen = false;
// Counts on across closes and reopens, so a handle from an earlier output never matches a later
// one. At one playback a millisecond it would take seven weeks to wrap.
uint32_t last_handle = 0;

uint32_t NewHandle() {
  if (++last_handle == 0) ++last_handle;
  return last_handle;
}

// SDL_mixer keeps the id of the device it opens to itself, and pausing the whole output needs it:
// the device is the one that is open after the mixer opened and was not before. SDL numbers
// application devices from 2 and keeps at most 16 open.
constexpr SDL_AudioDeviceID kMaxDeviceId = 16;

std::vector<SDL_AudioDeviceID> OpenDeviceIds() {
  std::vector<SDL_AudioDeviceID> ids;
  for (SDL_AudioDeviceID id = 2; id <= kMaxDeviceId; ++id) {
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) ids.push_back(id);
  }
  return ids;
}

int MixVolume(int volume) { return (std::clamp(volume, 0, 100) * MIX_MAX_VOLUME + 50) / 100; }

// A balance rather than a constant-power law: at the centre both sides play at full level, so a
// centred sound is exactly as loud as its volume says, and panning only takes away from the far side.
PanLevels PanFor(int pan) {
  pan = std::clamp(pan, -100, 100);
  return PanLevels{static_cast<uint8_t>(pan <= 0 ? 255 : (255 * (100 - pan) + 50) / 100),
                   static_cast<uint8_t>(pan >= 0 ? 255 : (255 * (100 + pan) + 50) / 100)};
}

// The channel operations, on whichever mixer the output has. `i` is a mixer channel in range.
bool ChannelPlaying(size_t i) {
  return output.offline ? output.voices[i].playing : Mix_Playing(static_cast<int>(i)) != 0;
}

void HaltChannel(size_t i) {
  if (output.offline) {
    output.voices[i].playing = false;
  } else {
    Mix_HaltChannel(static_cast<int>(i));
  }
}

void SetChannelVolume(size_t i, int volume) {
  if (output.offline) {
    output.voices[i].volume = MixVolume(volume);
  } else {
    Mix_Volume(static_cast<int>(i), MixVolume(volume));
  }
}

void SetChannelPan(size_t i, int pan) {
  const PanLevels levels = PanFor(pan);
  if (output.offline) {
    output.voices[i].pan = levels;
  } else {
    Mix_SetPanning(static_cast<int>(i), levels.left, levels.right);
  }
}

// The mixer channel that plays `handle` now, or -1.
int FindVoice(AudioChannel handle) {
  if (!output.open || handle == 0) return -1;
  for (size_t i = 0; i < output.voices.size(); ++i) {
    if (output.voices[i].handle != handle) continue;
    return ChannelPlaying(i) ? static_cast<int>(i) : -1;
  }
  return -1;
}

int FreeMixChannel() {
  for (size_t i = 0; i < output.voices.size(); ++i) {
    if (!ChannelPlaying(i)) return static_cast<int>(i);
  }
  const int first_new = static_cast<int>(output.voices.size());
  if (!output.offline && Mix_AllocateChannels(first_new + kMixChannelGrowth) <= first_new) return -1;
  output.voices.resize(static_cast<size_t>(first_new + kMixChannelGrowth));
  return first_new;
}

std::vector<Sample>::iterator FindSample(AudioSample sample) {
  return std::find_if(output.samples.begin(), output.samples.end(),
                      [sample](const Sample& s) { return s.handle == sample; });
}

// A WAV file's sound in the output's format (16-bit stereo at its frequency), converted as
// SDL_mixer converts what it loads, so that both outputs mix the same frames.
bool DecodeOffline(SDL_RWops* rw, std::vector<int16_t>& pcm) {
  SDL_AudioSpec wav;
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV_RW(rw, 1, &wav, &data, &length) == nullptr) return false;
  const Uint32 frame_bytes = SDL_AUDIO_BITSIZE(wav.format) / 8 * wav.channels;
  length -= frame_bytes == 0 ? 0 : length % frame_bytes;
  SDL_AudioCVT cvt;
  const int needed = SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, static_cast<int>(wav.freq), AUDIO_S16SYS,
                                       2, output.frequency);
  if (needed < 0) {
    SDL_FreeWAV(data);
    return false;
  }
  std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
  if (length > 0) std::memcpy(work.data(), data, length);
  SDL_FreeWAV(data);
  size_t converted = length;
  if (needed > 0) {
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&cvt) != 0) return false;
    converted = static_cast<size_t>(cvt.len_cvt);
  }
  pcm.resize(converted / 4 * 2);
  if (!pcm.empty()) std::memcpy(pcm.data(), work.data(), pcm.size() * sizeof(int16_t));
  return true;
}

// SDL_mixer's arithmetic for one channel: the panning effect scales each side by level / 255 in
// single precision and truncates, then the channel volume scales by volume / 128 in integers, and
// the result is added to the mix with saturation.
int16_t Pan(int16_t s, float level) { return static_cast<int16_t>(static_cast<float>(s) * level); }

void MixVoice(int16_t* out, const int16_t* in, size_t frames, int volume, PanLevels pan) {
  const float left = static_cast<float>(pan.left) / 255.0f, right = static_cast<float>(pan.right) / 255.0f;
  const bool panned = pan.left != 255 || pan.right != 255;
  for (size_t k = 0; k < 2 * frames; ++k) {
    const int16_t s = panned ? Pan(in[k], k % 2 == 0 ? left : right) : in[k];
    const int sum = out[k] + s * volume / MIX_MAX_VOLUME;
    out[k] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
  }
}

std::string& LastOpenError() {
  static std::string error;
  return error;
}

// ALSA writes each step of a failed open to standard error from inside SDL (eight lines on a
// machine without a sound card); the failure is reported once, by the caller, instead.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

bool Failed() {
  LastOpenError() = SDL_GetError();
  return false;
}

}  // namespace

std::string AudioOpenError() { return LastOpenError(); }

void AudioUseOffline(bool offline) {
  if (!output.open) offline_chosen = offline;
}

bool AudioOpen(int frequency) {
  if (output.open) return true;
  if (offline_chosen) {
    if (frequency <= 0) {
      LastOpenError() = "no such frequency";
      return false;
    }
    output.open = true;
    output.offline = true;
    output.frequency = frequency;
    output.voices.assign(kInitialMixChannels, Voice{});
    return true;
  }
  snd_lib_error_set_handler(QuietAlsa);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Failed();
  const std::vector<SDL_AudioDeviceID> before = OpenDeviceIds();
  // No format changes allowed: SDL converts for a device that differs, so every sample is
  // converted once, at load, to the one format the mixer works in.
  if (Mix_OpenAudioDevice(frequency, AUDIO_S16SYS, 2, kMixBufferFrames, nullptr, 0) != 0) {
    Failed();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_AudioDeviceID device = 0;
  for (const SDL_AudioDeviceID id : OpenDeviceIds()) {
    if (std::find(before.begin(), before.end(), id) == before.end()) device = id;
  }
  if (device == 0) {  // an output that could not be paused would break the game's pause
    LastOpenError() = "the sound output cannot be paused";
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  output.open = true;
  output.device = device;
  output.frequency = frequency;
  output.voices.assign(static_cast<size_t>(Mix_AllocateChannels(kInitialMixChannels)), Voice{});
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void AudioClose() {
  if (!output.open) return;
  if (output.offline) {
    output = Output{};
    return;
  }
  Mix_HaltChannel(-1);
  for (const Sample& s : output.samples) Mix_FreeChunk(s.chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  output = Output{};
}

void AudioFreeSample(AudioSample sample) {
  if (!output.open || sample == 0) return;
  const auto it = FindSample(sample);
  if (it == output.samples.end()) return;
  for (size_t i = 0; i < output.voices.size(); ++i) {
    if (output.voices[i].sample != sample) continue;
    HaltChannel(i);
    output.voices[i] = Voice{};
  }
  if (it->chunk != nullptr) Mix_FreeChunk(it->chunk);
  output.samples.erase(it);
}

AudioSample AudioLoadSample(const std::string& path, int max_playbacks) {
  if (!output.open) return 0;
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(ResolvePath(path), bytes, kMaxWavBytes) != FileRead::Ok || bytes.empty()) return 0;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (rw == nullptr) return 0;
  Sample loaded;
  if (output.offline) {
    if (!DecodeOffline(rw, loaded.pcm)) return 0;
  } else {
    loaded.chunk = Mix_LoadWAV_RW(rw, 1);
    if (loaded.chunk == nullptr) return 0;
  }
  loaded.handle = NewHandle();
  loaded.max_playbacks = std::max(max_playbacks, 1);
  output.samples.push_back(std::move(loaded));
  return output.samples.back().handle;
}

AudioChannel AudioPlaySample(AudioSample sample, int volume, int pan, bool loop) {
  if (!output.open || sample == 0) return 0;
  const auto it = FindSample(sample);
  if (it == output.samples.end()) return 0;
  int playing = 0;
  for (size_t i = 0; i < output.voices.size(); ++i) {
    if (output.voices[i].sample == sample && ChannelPlaying(i)) ++playing;
  }
  if (playing >= it->max_playbacks) return 0;
  const int channel = FreeMixChannel();
  if (channel < 0) return 0;
  const size_t c = static_cast<size_t>(channel);
  output.voices[c] = Voice{};
  // Volume and pan go on before the play, so not even the first mixed buffer sounds without them.
  // The mixer drops a channel's pan whenever a playback on it ends, so it is set for every play.
  SetChannelVolume(c, volume);
  SetChannelPan(c, pan);
  if (output.offline) {
    output.voices[c].playing = true;
    output.voices[c].loop = loop;
  } else if (Mix_PlayChannel(channel, it->chunk, loop ? -1 : 0) != channel) {
    return 0;
  }
  output.voices[c].handle = NewHandle();
  output.voices[c].sample = sample;
  return output.voices[c].handle;
}

bool AudioChannelIsActive(AudioChannel channel) { return FindVoice(channel) >= 0; }

bool AudioSetChannelAttributes(AudioChannel channel, int volume, int pan) {
  const int i = FindVoice(channel);
  if (i < 0) return false;
  if (volume != -1) SetChannelVolume(static_cast<size_t>(i), volume);
  if (pan != -101) SetChannelPan(static_cast<size_t>(i), pan);
  return true;
}

void AudioSetEveryVolume(int volume) {
  if (!output.open) return;
  for (size_t i = 0; i < output.voices.size(); ++i) {
    if (ChannelPlaying(i)) SetChannelVolume(i, volume);
  }
}

bool AudioStopChannel(AudioChannel channel) {
  const int i = FindVoice(channel);
  if (i < 0) return false;
  HaltChannel(static_cast<size_t>(i));
  return true;
}

void AudioPause() {
  if (!output.open) return;
  if (output.offline) {
    output.paused = true;
  } else {
    SDL_PauseAudioDevice(output.device, 1);
  }
}

void AudioStart() {
  if (!output.open) return;
  if (output.offline) {
    output.paused = false;
  } else {
    SDL_PauseAudioDevice(output.device, 0);
  }
}

void AudioStop() {
  if (!output.open) return;
  for (size_t i = 0; i < output.voices.size(); ++i) HaltChannel(i);
  AudioPause();
}

bool AudioRenderOffline(int16_t* stereo, size_t frames) {
  std::fill(stereo, stereo + 2 * frames, int16_t{0});
  if (!output.open || !output.offline) return false;
  if (output.paused) return true;
  // Channel by channel in channel order, as SDL_mixer adds them: with saturation the order counts.
  for (Voice& voice : output.voices) {
    if (!voice.playing) continue;
    const auto sample = FindSample(voice.sample);
    const size_t length = sample == output.samples.end() ? 0 : sample->pcm.size() / 2;
    if (length == 0) {  // nothing to play: it ends as soon as it is mixed
      voice.playing = false;
      continue;
    }
    size_t done = 0;
    while (voice.playing && done < frames) {
      const size_t n = std::min(frames - done, length - voice.position);
      MixVoice(stereo + 2 * done, sample->pcm.data() + 2 * voice.position, n, voice.volume, voice.pan);
      done += n;
      voice.position += n;
      if (voice.position == length) {
        voice.position = 0;
        voice.playing = voice.loop;
      }
    }
  }
  return true;
}

}  // namespace platform
