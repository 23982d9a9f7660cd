// audio.cpp: the sound output over SDL2_mixer, with handles that outlive nothing they named.
#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <algorithm>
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
  AudioSample handle;
  Mix_Chunk* chunk;
  int max_playbacks;
};

// What plays, or last played, on one mixer channel. A handle whose channel has gone silent, or
// has been given to a later playback with a handle of its own, reaches nothing.
struct Voice {
  AudioChannel handle = 0;
  AudioSample sample = 0;
};

struct Output {
  bool open = false;
  SDL_AudioDeviceID device = 0;
  std::vector<Sample> samples;
  std::vector<Voice> voices;  // one per mixer channel
};

Output output;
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
void ApplyPan(int mix_channel, int pan) {
  pan = std::clamp(pan, -100, 100);
  const int left = pan <= 0 ? 255 : (255 * (100 - pan) + 50) / 100;
  const int right = pan >= 0 ? 255 : (255 * (100 + pan) + 50) / 100;
  Mix_SetPanning(mix_channel, static_cast<Uint8>(left), static_cast<Uint8>(right));
}

// The mixer channel that plays `handle` now, or -1.
int FindVoice(AudioChannel handle) {
  if (!output.open || handle == 0) return -1;
  for (size_t i = 0; i < output.voices.size(); ++i) {
    if (output.voices[i].handle != handle) continue;
    return Mix_Playing(static_cast<int>(i)) != 0 ? static_cast<int>(i) : -1;
  }
  return -1;
}

int FreeMixChannel() {
  for (size_t i = 0; i < output.voices.size(); ++i) {
    if (Mix_Playing(static_cast<int>(i)) == 0) return static_cast<int>(i);
  }
  const int first_new = static_cast<int>(output.voices.size());
  if (Mix_AllocateChannels(first_new + kMixChannelGrowth) <= first_new) return -1;
  output.voices.resize(first_new + kMixChannelGrowth);
  return first_new;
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

bool AudioOpen(int frequency) {
  if (output.open) return true;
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
  output.voices.assign(static_cast<size_t>(Mix_AllocateChannels(kInitialMixChannels)), Voice{});
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void AudioClose() {
  if (!output.open) return;
  Mix_HaltChannel(-1);
  for (const Sample& s : output.samples) Mix_FreeChunk(s.chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  output = Output{};
}

void AudioFreeSample(AudioSample sample) {
  if (!output.open || sample == 0) return;
  const auto it = std::find_if(output.samples.begin(), output.samples.end(),
                               [sample](const Sample& s) { return s.handle == sample; });
  if (it == output.samples.end()) return;
  for (size_t i = 0; i < output.voices.size(); ++i) {
    if (output.voices[i].sample != sample) continue;
    Mix_HaltChannel(static_cast<int>(i));
    output.voices[i] = Voice{};
  }
  Mix_FreeChunk(it->chunk);
  output.samples.erase(it);
}

AudioSample AudioLoadSample(const std::string& path, int max_playbacks) {
  if (!output.open) return 0;
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(ResolvePath(path), bytes, kMaxWavBytes) != FileRead::Ok || bytes.empty()) return 0;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (rw == nullptr) return 0;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (chunk == nullptr) return 0;
  const AudioSample handle = NewHandle();
  output.samples.push_back(Sample{handle, chunk, std::max(max_playbacks, 1)});
  return handle;
}

AudioChannel AudioPlaySample(AudioSample sample, int volume, int pan, bool loop) {
  if (!output.open || sample == 0) return 0;
  const auto it = std::find_if(output.samples.begin(), output.samples.end(),
                               [&](const Sample& s) { return s.handle == sample; });
  if (it == output.samples.end()) return 0;
  int playing = 0;
  for (size_t i = 0; i < output.voices.size(); ++i) {
    if (output.voices[i].sample == sample && Mix_Playing(static_cast<int>(i)) != 0) ++playing;
  }
  if (playing >= it->max_playbacks) return 0;
  const int channel = FreeMixChannel();
  if (channel < 0) return 0;
  // Volume and pan go on before the play, so not even the first mixed buffer sounds without them.
  // The mixer drops a channel's pan whenever a playback on it ends, so it is set for every play.
  Mix_Volume(channel, MixVolume(volume));
  ApplyPan(channel, pan);
  if (Mix_PlayChannel(channel, it->chunk, loop ? -1 : 0) != channel) return 0;
  output.voices[channel] = Voice{NewHandle(), sample};
  return output.voices[channel].handle;
}

bool AudioChannelIsActive(AudioChannel channel) { return FindVoice(channel) >= 0; }

bool AudioSetChannelAttributes(AudioChannel channel, int volume, int pan) {
  const int i = FindVoice(channel);
  if (i < 0) return false;
  if (volume != -1) Mix_Volume(i, MixVolume(volume));
  if (pan != -101) ApplyPan(i, pan);
  return true;
}

bool AudioStopChannel(AudioChannel channel) {
  const int i = FindVoice(channel);
  if (i < 0) return false;
  Mix_HaltChannel(i);
  return true;
}

void AudioPause() {
  if (output.open) SDL_PauseAudioDevice(output.device, 1);
}

void AudioStart() {
  if (output.open) SDL_PauseAudioDevice(output.device, 0);
}

void AudioStop() {
  if (!output.open) return;
  Mix_HaltChannel(-1);
  SDL_PauseAudioDevice(output.device, 1);
}

}  // namespace platform
