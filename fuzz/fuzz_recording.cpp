// fuzz_recording.cpp: a match recording read as the game and the arena read it. Whatever the bytes,
// the reader either refuses them with a one-line reason or returns a match within the format's
// bounds that writes back to bytes reading as the same match.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  const std::optional<recording::Recording> rec = recording::Decode(bytes, why);
  if (!rec) {
    if (why.empty() || why.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  if (rec->header.seats.size() > recording::kMaxSeats || rec->final_places.size() > recording::kMaxSeats) std::abort();
  std::string again_why;
  const std::optional<recording::Recording> again = recording::Decode(recording::Encode(*rec), again_why);
  if (!again || !(again->frames == rec->frames) || again->final_digest != rec->final_digest) std::abort();
  return 0;
}
