// audio_capture.h: hearing the mix. SDL's disk driver writes what the mixer produces (44100 Hz,
// stereo, 16-bit) to a file as it plays, in real time, so a test acts, waits for more output and
// measures it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace audio_capture {

inline constexpr int kRate = 44100;
inline constexpr int kAmplitude = 10000;
// The RMS level of a full-volume centred tone of kAmplitude, and a level below anything audible.
extern const double kFull;
inline constexpr double kSilent = 1.0;

struct Level {
  double left = 0, right = 0;  // RMS of each side
};

// A PCM WAV file of `samples` (interleaved when `channels` is 2), stored with 16 bits or, with
// `bits` 8, as the unsigned bytes of their high halves.
std::string Wav(std::span<const int16_t> samples, int channels, int rate, int bits = 16);
// A mono 16-bit WAV file of a sine tone.
std::string ToneWav(double seconds, double hz, int amplitude);
// Makes the disk driver the output of the next open, writing into a new temporary folder, which
// is returned.
std::filesystem::path UseDiskOutput();
// Closes the output and removes the folder.
void EndDiskOutput(const std::filesystem::path& dir);
// Waits until `seconds` more of output have been written.
void Wait(double seconds);
// The level of the next `seconds` of output, all of it mixed after the call.
Level Listen(double seconds);
// Everything written so far, interleaved left and right.
std::vector<int16_t> Captured();

}  // namespace audio_capture
