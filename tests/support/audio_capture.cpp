// audio_capture.cpp: see audio_capture.h.
#include "tests/support/audio_capture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "tests/support/files.h"

namespace audio_capture {

namespace fs = std::filesystem;

// The RMS of a sine with peak A is A divided by the square root of 2, so a tone at kAmplitude
// 10000 measures about 7071 on each side.
const double kFull = kAmplitude / std::sqrt(2.0);

// Output mixed before an action can still reach the file after it: the buffer being mixed and one
// held in the file's write buffer. Three mix buffers later, everything measured is from after it.
constexpr size_t kSettleFrames = 3 * 1024;

// Set by UseDiskOutput and read by every measurement below; before that call the path is empty,
// file_size fails and CapturedFrames reports 0.
fs::path capture_file;

// Builds the 44-byte header then the samples, every number low byte first; for one second of mono
// 16-bit at 44100 Hz: data 88200 bytes, RIFF size 36 + 88200 = 88236, byte rate 88200, block align
// 2.
std::string Wav(std::span<const int16_t> samples, int channels, int rate, int bits) {
  const uint32_t bytes_per_sample = bits == 8 ? 1 : 2;
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size()) * bytes_per_sample;
  std::string out;
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i)); };
  auto put16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) out += static_cast<char>(v >> (8 * i)); };
  out += "RIFF";
  put32(36 + data_bytes);
  out += "WAVEfmt ";
  put32(16);
  put16(1);  // PCM
  put16(static_cast<uint16_t>(channels));
  put32(static_cast<uint32_t>(rate));
  put32(static_cast<uint32_t>(rate) * static_cast<uint32_t>(channels) * bytes_per_sample);
  put16(static_cast<uint16_t>(static_cast<uint32_t>(channels) * bytes_per_sample));
  put16(static_cast<uint16_t>(bits));
  out += "data";
  put32(data_bytes);
  for (const int16_t s : samples) {
    if (bits == 8) {
      // Keeps the high byte and adds 128 to make it unsigned: -32768 becomes 0, 0 becomes 128,
      // 32767 becomes 255.
      out += static_cast<char>((s >> 8) + 128);
    } else {
      put16(static_cast<uint16_t>(s));
    }
  }
  return out;
}

std::string ToneWav(double seconds, double hz, int amplitude) {
  // The sample count truncates, so 0.5 s gives 22050 samples.
  std::vector<int16_t> samples(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / kRate)));
  }
  return Wav(samples, 1, kRate);
}

fs::path UseDiskOutput() {
  const fs::path dir = test_files::MakeTempDir("kx_audio");
  capture_file = dir / "mix.raw";
  // SDL reads these when audio is opened, so they only take effect on the next open, not on a
  // device already playing.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", capture_file.c_str(), 1);
  return dir;
}

void EndDiskOutput(const fs::path& dir) {
  platform::AudioClose();
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

size_t CapturedFrames() {
  std::error_code ec;
  const auto bytes = fs::file_size(capture_file, ec);
  // Each frame is 4 bytes, two channels of 16 bits; a partly written frame is dropped by the
  // division.
  return ec ? 0 : static_cast<size_t>(bytes / 4);
}

bool WaitUntil(size_t frames) {
  // Only a stalled driver fails this: a loaded machine makes it late, so the limit is wide.
  for (int i = 0; i < 2000; ++i) {
    if (CapturedFrames() >= frames) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// A stalled driver is not reported here; the result of WaitUntil is ignored.
void Wait(double seconds) { WaitUntil(CapturedFrames() + static_cast<size_t>(seconds * kRate)); }

Level Listen(double seconds) {
  // Skipping kSettleFrames first keeps output mixed before the call out of the measurement.
  const size_t from = CapturedFrames() + kSettleFrames;
  const size_t to = from + static_cast<size_t>(seconds * kRate);
  if (!WaitUntil(to)) {
    ADD_FAILURE() << "the disk driver stopped writing";
    return {};
  }
  std::ifstream in(capture_file, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from * 4));
  // Two samples per frame: 0.1 s is 4410 frames, 8820 samples, read from byte from * 4.
  std::vector<int16_t> pcm((to - from) * 2);
  in.read(reinterpret_cast<char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
  double left = 0, right = 0;
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    left += double(pcm[i]) * pcm[i];
    right += double(pcm[i + 1]) * pcm[i + 1];
  }
  // Left samples sit at even indices and right at odd ones, so each side's mean is over the frame
  // count.
  const double n = static_cast<double>(pcm.size() / 2);
  return Level{std::sqrt(left / n), std::sqrt(right / n)};
}

std::vector<int16_t> Captured() {
  std::vector<int16_t> pcm(CapturedFrames() * 2);
  std::ifstream in(capture_file, std::ios::binary);
  in.read(reinterpret_cast<char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
  // Trims to what the read actually returned, in whole samples, if the file held fewer bytes than
  // measured.
  pcm.resize(static_cast<size_t>(in.gcount()) / 2);
  return pcm;
}

}  // namespace audio_capture
