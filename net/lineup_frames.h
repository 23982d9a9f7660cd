// lineup_frames.h: a network match in the recording's words: the header of the match a lineup
// describes, and the frame every seat's controls make. Every peer makes them from the same lineup
// and controls, so every peer's recording is the same file.
#pragma once

#include <string>
#include <vector>

#include "game/recording.h"
#include "net/messages.h"

namespace net {

// The header a recording of the lineup's match has: the same bytes on every peer.
recording::Header HeaderOfLineup(const Lineup& lineup, const std::string& program_version, uint64_t content_digest);

// The frame the world runs (and a recording keeps) from every seat's controls. The recording keeps
// one joystick for the match: the first seat the stick steers has it, and a stick at a later seat
// counts as not steering. A bot seat's key bytes go to its bot slot.
recording::Frame FrameOfSeats(const Lineup& lineup, const std::vector<SeatInput>& seats);

}  // namespace net
