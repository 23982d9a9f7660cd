// audio.h: the sound output the game plays its samples through: one output, samples, channels.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Handles are never 0 for something that exists, so 0 can mean "nothing" everywhere. Every
// playback gets a handle of its own that is never given out again while the output is open: a
// handle kept after its sound ended, or after AudioStop, reaches nothing, even when a later sound
// plays on the same mixer channel. Operations on such a handle (or on 0) do nothing.
using AudioSample = uint32_t;
using AudioChannel = uint32_t;

// Opens the default output device at `frequency` Hz (stereo, 16-bit) and starts it. False when
// there is no device or it does not open; every other call then does nothing and returns 0/false.
// Opening an output that is already open changes nothing and returns true. The driver is the one
// SDL picks, or SDL_AUDIODRIVER when set (read at each open). The sound libraries' own reports of a
// failed open are kept off standard error; AudioOpenError says in one phrase why it failed.
bool AudioOpen(int frequency);
std::string AudioOpenError();
// Stops every sound, frees the samples and closes the output; handles from before stay dead.
void AudioClose();

// An output that is no device: the mix is taken by AudioRenderOffline, as fast as the caller asks
// for it, rather than played in real time (a film of a match renders minutes of sound in seconds).
// Chosen while the output is closed, for the next AudioOpen; everything below works the same on
// it: samples, handles, volume, pan, loops, pause. Its samples are the same WAV files converted to
// the output's format as the device path converts them, and they are mixed with the same gains.
void AudioUseOffline(bool offline);
// Mixes the next `frames` frames of an open offline output into `stereo` (interleaved left/right,
// 16-bit, at the frequency AudioOpen was given) and moves every playback on by as much: a loop
// starts again, a one-shot that reaches its end stops and its handle goes inactive. A paused or
// stopped output gives silence and holds every playback where it is. False, with silence, when
// no offline output is open.
bool AudioRenderOffline(int16_t* stereo, size_t frames);

// Loads a WAV file (its name resolved without regard to case). `max_playbacks` is how many
// playbacks of it may sound at once; a play beyond that is refused. Returns 0 when the file is
// missing or unreadable or the output is not open.
AudioSample AudioLoadSample(const std::string& path, int max_playbacks);

// Ends the sample's playbacks and frees it; its handle reaches nothing afterwards. 0 is ignored.
void AudioFreeSample(AudioSample sample);

// Starts a playback from the beginning of the sample. `volume` 0..100, `pan` -100 (left) to 100
// (right), both clamped; `loop` repeats it until stopped. Returns 0 when nothing plays.
AudioChannel AudioPlaySample(AudioSample sample, int volume, int pan, bool loop);

// True while the playback sounds, or would sound but for a paused output.
bool AudioChannelIsActive(AudioChannel channel);
// Changes a playing channel: `volume` -1 and `pan` -101 keep the current value. False when the
// channel no longer plays.
bool AudioSetChannelAttributes(AudioChannel channel, int volume, int pan);
// Gives every playback that sounds now (or would but for a paused output) `volume`, 0..100.
void AudioSetEveryVolume(int volume);
// Ends a playback at once.
bool AudioStopChannel(AudioChannel channel);

// Pauses the whole output: every playback, including those started while paused, holds its place
// in silence until AudioStart.
void AudioPause();
// Runs the output again after AudioPause or AudioStop.
void AudioStart();
// Ends every playback and halts the output until AudioStart.
void AudioStop();

}  // namespace platform
