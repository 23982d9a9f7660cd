// frame_sync.h: keeps one match running the same on every peer while each peer knows only its
// own seats' controls at once and the others' some time later.
//
// Every frame of a network match runs with the controls of every seat for that frame. A peer
// knows its own seats' at once; another peer's arrive a round trip's half later, or later still,
// or (sent unreliably) not at all until the next message repeats them. Two ways to run on
// meanwhile, both here:
//   - input delay: a peer's own controls count from `input_delay` frames later, and a frame runs
//     only when every seat's controls for it are known;
//   - rollback: a frame runs at once, a seat whose controls are not known yet taken to hold what
//     it held last; the match's state is kept for the recent frames, and when the real controls
//     differ from the guess the match goes back to the first wrong frame and runs again from
//     there, its drawing discarded.
// Both can be combined (a small delay, rolled back beyond it).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "net/messages.h"

namespace net {

// What the sync needs of the match it keeps in step.
class SyncedMatch {
 public:
  virtual ~SyncedMatch() = default;
  // Runs the next frame with these controls, one per seat. `shown` is false for a frame run again
  // after going back, whose picture nobody will see.
  virtual void Step(const std::vector<SeatInput>& seats, bool shown) = 0;
  // The match's whole state after the last frame run, and going back to such a state.
  virtual std::string Save() const = 0;
  virtual void Load(const std::string& state) = 0;
};

struct SyncOptions {
  int seats = 2;
  std::vector<bool> local;  // per seat: steered by this peer
  uint32_t input_delay = 0;
  bool rollback = false;
  uint32_t max_rollback = 16;  // frames a peer may run ahead of what it knows
};

class FrameSync {
 public:
  FrameSync(const SyncOptions& options, SyncedMatch& match);

  // This peer's seat's controls as they are now: they count for frame Next() + input_delay. The
  // first call for that frame counts; later ones, while the match waits, change nothing (the
  // others may have them already).
  void SetLocal(uint8_t seat, const SeatInput& input);
  // Another peer's controls. Frames already known are left as they were; frames beyond what this
  // peer could need are ignored. False when a frame that is known comes with other controls,
  // which a peer that keeps to the protocol never sends.
  bool Receive(const Inputs& inputs);

  // Whether a run's frames lie where a peer keeping to the protocol could send them: no further
  // back than ten seconds before the last confirmed frame, no further ahead than the peers can be
  // apart (three delays, the rollback and two messages' worth, for controls passed on by the host).
  bool InWindow(const Inputs& inputs) const;

  // Runs the frames that may run now, up to `wanted`: returns how many new frames were run (not
  // counting frames run again after going back).
  uint32_t Advance(uint32_t wanted);

  // Takes over a seat whose peer has gone: from the first frame not known for it, the seat holds
  // nothing, and it is this peer's to send from then on.
  void TakeOver(uint8_t seat);

  // The next frame to run, and the first frame not yet known for every seat.
  uint32_t Next() const { return next_; }
  uint32_t Confirmed() const { return confirmed_; }
  uint32_t InputDelay() const { return options_.input_delay; }
  // Frames run again after going back, since the start.
  uint64_t Rerun() const { return rerun_; }

  // A seat's controls from the first frame known at or after `from`, as many frames in a row as
  // are known, at most kMaxFramesInInputs: what a message carries.
  Inputs InputsFrom(uint8_t seat, uint32_t from) const;
  // The first frame, from the last confirmed one on, whose controls for the seat are not known.
  uint32_t FirstUnknown(uint8_t seat) const;
  // The controls every seat had in a frame that is known for all of them.
  std::vector<SeatInput> ConfirmedFrame(uint32_t frame) const;

 private:
  bool Known(int seat, uint32_t frame) const;
  SeatInput Guess(int seat, uint32_t frame) const;
  void RunFrame(bool shown, bool again);
  void Forget();

  SyncOptions options_;
  SyncedMatch& match_;
  // Per seat, the controls known, by frame.
  std::vector<std::map<uint32_t, SeatInput>> known_;
  // The controls of the last frame confirmed, for guessing once older ones are forgotten.
  std::vector<SeatInput> last_confirmed_;
  uint32_t next_ = 0;
  uint32_t confirmed_ = 0;
  // Rollback: the state before each frame not yet confirmed, and the controls it was run with.
  struct Run {
    uint32_t frame;
    std::string before;
    std::vector<SeatInput> used;
  };
  std::deque<Run> runs_;
  uint64_t rerun_ = 0;
};

}  // namespace net
