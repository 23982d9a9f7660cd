// fuzz_netplay.cpp: a network peer's message read as a host reads it. Whatever the bytes, the
// reader either refuses them with a one-line reason or returns a message within the protocol's
// bounds that writes back to the very same bytes' meaning: encoded again, it decodes to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "net/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  net::Message message;
  std::string why;
  if (!net::Decode(bytes, message, why)) {
    if (why.empty() || why.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  if (const auto* controls = std::get_if<net::Controls>(&message)) {
    // No runs at all is a message that only says what its sender has.
    if (controls->runs.size() > net::kMaxSeats) std::abort();
    for (const net::Inputs& run : controls->runs) {
      if (run.seat >= net::kMaxSeats || run.frames.empty() || run.frames.size() > net::kMaxFramesInInputs) std::abort();
      for (const net::SeatInput& frame : run.frames) {
        if (frame.controls > net::kControlBits) std::abort();
      }
    }
  }
  if (const auto* lineup = std::get_if<net::Lineup>(&message)) {
    if (lineup->seats.empty() || lineup->seats.size() > net::kMaxSeats || lineup->graphics > 2) std::abort();
    if (lineup->input_delay == 0 || lineup->input_delay > net::kMaxInputDelay) std::abort();
    for (size_t s = 1; s < lineup->seats.size(); ++s) {
      if (lineup->seats[s - 1].bot && !lineup->seats[s].bot) std::abort();
    }
  }
  if (const auto* hello = std::get_if<net::Hello>(&message)) {
    const size_t seats = hello->people.size() + hello->bots.size();
    if (seats == 0 || seats > net::kMaxPeopleAtAMachine) std::abort();
  }
  net::Message again;
  std::string again_why;
  if (!net::Decode(net::Encode(message), again, again_why) || !(again == message)) std::abort();
  return 0;
}
