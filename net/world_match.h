// world_match.h: a network match played by the game's own world. The match starts on every peer as
// the host's lineup has it; each frame runs with every seat's controls through the world's replay
// hook, as a recorded match plays, so every peer runs the same frames; this machine's people's
// controls and its plug-ins' keys go out to the others. The game drives it at the pace of the
// clock, the arena as fast as the peers keep up.
//
// The match runs by input delay: a key counts `lineup.input_delay` frames after it is read, and a
// frame runs only once every seat's controls for it are known, so every frame runs once and only
// on what is settled; the plug-ins decide on frames that will never be run again.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/recording.h"
#include "net/frame_sync.h"
#include "net/lineup_frames.h"
#include "net/match_link.h"
#include "net/messages.h"
#include "net/transport.h"

class TWorld;

namespace net {

struct NetMatchOptions {
  Lineup lineup;  // with your_peer: this machine's number
  // The transport's peer for each other peer's number: for a joiner only the host (0).
  std::map<uint8_t, PeerId> peers;
  uint32_t silence_ms = 3000;
  uint32_t digest_every = 100;  // frames: a second of match
  uint32_t send_interval_ms = 0;  // at most one controls message to a peer in this long
};

class NetMatch final : public SyncedMatch {
 public:
  // `run_frame` runs one world frame at the caller's clock (the game's World->Frame(), the arena's
  // world stepped 10 ms).
  NetMatch(Transport& transport, TWorld& world, const NetMatchOptions& options, std::function<void()> run_frame);
  // Gives the world back its own seats, names, models and keys.
  ~NetMatch() override;
  NetMatch(const NetMatch&) = delete;
  NetMatch& operator=(const NetMatch&) = delete;

  // Starts the world's match as the lineup has it: its seats' names and models, the host's rules,
  // the seed. This machine's people fly with its own first key sets and controllers, the last of
  // them with the joystick; its bot seats with the plug-ins in world.Bots.Files, one each in order.
  // False, with a phrase in `why`, when the content differs or a plug-in is not accepted.
  bool Start(const std::string& program_version, std::string& why);

  // This machine's people's controls as TWorld::ReadControls read them into a frame.
  void HoldLocal(const recording::Frame& read);
  // Takes in and sends what is due, then runs up to `most` frames, as many as the others' controls
  // allow; of those only the last is drawn. Returns how many ran.
  uint32_t Run(uint32_t now_ms, uint32_t most);

  // The match has ended here (a limit reached): no frame runs after it.
  bool Ended() const;
  // After the end: passes on what the others still lack; true once each has all of this peer's
  // controls up to the end, or has gone.
  bool Settled(uint32_t now_ms);
  // Leaving, at the end or on purpose: the others hear it at once.
  void Leave();
  // Why the match stopped for every peer ("out of step at frame N", "the host left the match"),
  // once no frame whose controls came is left to run; empty while it runs.
  const std::string& Stopped() const { return stopped_; }
  // Other peers dropped, a line each, oldest first.
  const std::vector<std::string>& Notices() const { return link_->Notices(); }
  // The peers dropped, in the order of the notices, and the name each goes by.
  const std::vector<uint8_t>& Dropped() const { return link_->Dropped(); }
  std::string NameOf(uint8_t peer) const { return link_->NameOf(peer); }
  uint32_t FramesRun() const { return sync_->Next(); }
  const Lineup& lineup() const { return options_.lineup; }

  void Step(const std::vector<SeatInput>& seats, bool shown) override;
  std::string Save() const override;
  void Load(const std::string& state) override;

 private:
  void HoldBotKeys();
  void Restore();

  Transport& transport_;
  TWorld& world_;
  NetMatchOptions options_;
  std::function<void()> run_frame_;
  std::unique_ptr<FrameSync> sync_;
  std::unique_ptr<MatchLink> link_;
  std::vector<uint8_t> own_people_, own_bots_;
  std::vector<SeatInput> held_;  // per seat: what this machine sends for it next
  bool show_ = true;
  std::string stopped_;
  bool started_ = false;
  // What the world had before the match, given back at the end.
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace net
