// frame_sync.cpp: see frame_sync.h.
#include "net/frame_sync.h"

#include <algorithm>
#include <iterator>

namespace net {

FrameSync::FrameSync(const SyncOptions& options, SyncedMatch& match)
    : options_(options), match_(match), known_(static_cast<size_t>(options.seats)),
      last_confirmed_(static_cast<size_t>(options.seats)) {
  // Seats missing from the local list are padded as remote.
  options_.local.resize(static_cast<size_t>(options_.seats), false);
  // The frames before the first local controls count run with nothing held.
  for (int seat = 0; seat < options_.seats; ++seat) {
    if (!options_.local[static_cast<size_t>(seat)]) continue;
    // SetLocal writes at next_ + input_delay, so these first frames would otherwise never be known
    // and could never be confirmed. With a delay of 2, frames 0 and 1 get empty input and the
    // first SetLocal fills frame 2.
    for (uint32_t f = 0; f < options_.input_delay; ++f) known_[static_cast<size_t>(seat)][f] = SeatInput{};
  }
}

void FrameSync::SetLocal(uint8_t seat, const SeatInput& input) {
  if (seat >= known_.size() || !options_.local[seat]) return;
  // emplace never overwrites, so a second SetLocal for the same frame is ignored.
  known_[seat].emplace(next_ + options_.input_delay, input);
}

void FrameSync::TakeOver(uint8_t seat) {
  if (seat >= known_.size() || options_.local[seat]) return;
  options_.local[seat] = true;
  auto& timeline = known_[seat];
  uint32_t frame = confirmed_;
  while (timeline.count(frame) != 0) ++frame;
  // Gap frames get empty input so that confirmation is not stuck waiting for the departed peer.
  // With confirmed_ 10, frames known through 12, next_ 15 and delay 2, frames 13 to 16 are filled,
  // and the next SetLocal continues at 17.
  for (; frame < next_ + options_.input_delay; ++frame) timeline.emplace(frame, SeatInput{});
}

bool FrameSync::Receive(const Inputs& inputs) {
  // Local and out-of-range seats are refused with false. Otherwise false means a frame already
  // held arrived with different controls; the held value is kept.
  if (inputs.seat >= known_.size() || options_.local[inputs.seat]) return false;
  auto& seat = known_[inputs.seat];
  bool consistent = true;
  const uint32_t furthest = next_ + options_.max_rollback + options_.input_delay + kMaxFramesInInputs;
  for (size_t i = 0; i < inputs.frames.size(); ++i) {
    const uint32_t frame = inputs.first_frame + static_cast<uint32_t>(i);
    // Frames already confirmed are settled, and frames too far ahead cannot be needed yet.
    if (frame < confirmed_ || frame > furthest) continue;
    const auto [at, added] = seat.emplace(frame, inputs.frames[i]);
    if (!added && !(at->second == inputs.frames[i])) consistent = false;
  }
  return consistent;
}

bool FrameSync::InWindow(const Inputs& inputs) const {
  constexpr uint64_t kOldestFrames = 1000;
  // Sums are 64-bit so they cannot wrap. last is one past the final frame, and the window is wider
  // than the one Receive stores from.
  const uint64_t first = inputs.first_frame, last = first + inputs.frames.size();
  const uint64_t oldest = confirmed_ > kOldestFrames ? confirmed_ - kOldestFrames : 0;
  const uint64_t furthest = static_cast<uint64_t>(next_) + 3ull * options_.input_delay + options_.max_rollback +
                            2 * kMaxFramesInInputs;
  return last >= oldest && first <= furthest;
}

bool FrameSync::Known(int seat, uint32_t frame) const {
  return known_[static_cast<size_t>(seat)].count(frame) != 0;
}

SeatInput FrameSync::Guess(int seat, uint32_t frame) const {
  const auto& timeline = known_[static_cast<size_t>(seat)];
  const auto exact = timeline.find(frame);
  if (exact != timeline.end()) return exact->second;
  // What the seat held last, as far as is known: held keys tend to stay held.
  const auto after = timeline.lower_bound(frame);
  if (after == timeline.begin()) return last_confirmed_[static_cast<size_t>(seat)];
  return std::prev(after)->second;
}

void FrameSync::RunFrame(bool shown, bool again) {
  std::vector<SeatInput> used(static_cast<size_t>(options_.seats));
  for (int seat = 0; seat < options_.seats; ++seat) used[static_cast<size_t>(seat)] = Guess(seat, next_);
  // A frame not yet confirmed may have to be run again: the state before it is kept.
  if (options_.rollback && next_ >= confirmed_) runs_.push_back({next_, match_.Save(), used});
  match_.Step(used, shown);
  if (again) ++rerun_;
  ++next_;
}

uint32_t FrameSync::Advance(uint32_t wanted) {
  auto all_known = [this](uint32_t frame) {
    for (int seat = 0; seat < options_.seats; ++seat) {
      if (!Known(seat, frame)) return false;
    }
    return true;
  };
  // Frames are confirmed strictly in order; one seat lacking a frame halts confirmation for all
  // seats.
  while (all_known(confirmed_)) {
    if (options_.rollback) {
      while (!runs_.empty() && runs_.front().frame < confirmed_) runs_.pop_front();
      if (!runs_.empty() && runs_.front().frame == confirmed_) {
        if (runs_.front().used != ConfirmedFrame(confirmed_)) {
          // Run on a guess that proved wrong: back to the state before it, and on again to
          // where the match was, with what is known now.
          const uint32_t ahead = next_;
          match_.Load(runs_.front().before);
          next_ = confirmed_;
          // Replays push fresh runs, since each replayed frame is at or past confirmed_. Their
          // guesses now return the exact confirmed controls for this frame.
          runs_.clear();
          while (next_ < ahead) RunFrame(false, true);
        }
      }
    }
    // Recorded before Forget can erase it, so Guess still has a fallback.
    last_confirmed_ = ConfirmedFrame(confirmed_);
    ++confirmed_;
  }
  Forget();

  uint32_t ran = 0;
  // Without rollback only confirmed frames run, in lockstep. With confirmed_ 10 and max_rollback
  // 8, frames up to 17 may run ahead on guesses.
  const uint32_t limit = options_.rollback ? confirmed_ + options_.max_rollback : confirmed_;
  while (ran < wanted && next_ < limit) {
    RunFrame(true, false);
    ++ran;
  }
  return ran;
}

void FrameSync::Forget() {
  // Controls are kept a while past confirmation, for the messages that repeat them.
  const uint32_t keep_from = confirmed_ > kMaxFramesInInputs ? confirmed_ - kMaxFramesInInputs : 0;
  for (auto& timeline : known_) timeline.erase(timeline.begin(), timeline.lower_bound(keep_from));
}

uint32_t FrameSync::FirstUnknown(uint8_t seat) const {
  if (seat >= known_.size()) return confirmed_;
  uint32_t frame = confirmed_;
  while (known_[seat].count(frame) != 0) ++frame;
  return frame;
}

Inputs FrameSync::InputsFrom(uint8_t seat, uint32_t from) const {
  Inputs inputs;
  inputs.seat = seat;
  inputs.first_frame = from;
  if (seat >= known_.size()) return inputs;
  const auto& timeline = known_[seat];
  // The run starts at the first held frame at or after from, so first_frame can move forward. It
  // stops at the first gap or at kMaxFramesInInputs frames, and frames stays empty when nothing is
  // held.
  auto it = timeline.lower_bound(from);
  if (it == timeline.end()) return inputs;
  inputs.first_frame = it->first;
  for (; it != timeline.end() && inputs.frames.size() < kMaxFramesInInputs; ++it) {
    if (it->first != inputs.first_frame + inputs.frames.size()) break;
    inputs.frames.push_back(it->second);
  }
  return inputs;
}

std::vector<SeatInput> FrameSync::ConfirmedFrame(uint32_t frame) const {
  std::vector<SeatInput> seats(static_cast<size_t>(options_.seats));
  for (int seat = 0; seat < options_.seats; ++seat) {
    const auto& timeline = known_[static_cast<size_t>(seat)];
    const auto at = timeline.find(frame);
    // A seat with nothing held for the frame contributes a default SeatInput.
    if (at != timeline.end()) seats[static_cast<size_t>(seat)] = at->second;
  }
  return seats;
}

}  // namespace net
