// world_match.cpp: see world_match.h.
#include "net/world_match.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/globals.h"
#include "game/match_state.h"
#include "game/replay.h"
#include "game/world.h"
#include "net/lobby.h"

namespace net {

using recording::kStickBit;

// Snapshot taken by Start before it changes anything, and written back by Restore.
struct NetMatch::Saved {
  int32_t humans = 0, bots = 0;
  std::array<std::string, 4> player_names, bot_names, models;
  std::array<std::array<uint8_t, 9>, 4> keys{};
  std::array<int32_t, 4> seat_pads{};
  int32_t stick_seat = -1;
  uint8_t collisions = 0;
  int32_t graphics = 0, time_limit = 0, frag_limit = 0;
  std::vector<int32_t> bot_seats;
};

// Seats whose peer is this machine are marked local and split into own people and own bots, each
// in seat order. sync_ is built before link_ because MatchLink takes it, and FrameSync gets *this
// so that it can call Step, Save and Load.
NetMatch::NetMatch(Transport& transport, TWorld& world, const NetMatchOptions& options, std::function<void()> run_frame)
    : transport_(transport), world_(world), options_(options), run_frame_(std::move(run_frame)) {
  const Lineup& lineup = options_.lineup;
  SyncOptions sync;
  sync.seats = static_cast<int>(lineup.seats.size());
  sync.local.assign(lineup.seats.size(), false);
  for (uint8_t s = 0; s < lineup.seats.size(); ++s) {
    if (lineup.seats[s].peer != lineup.your_peer) continue;
    sync.local[s] = true;
    (lineup.seats[s].bot ? own_bots_ : own_people_).push_back(s);
  }
  sync.input_delay = lineup.input_delay;
  sync_ = std::make_unique<FrameSync>(sync, *this);
  LinkOptions link;
  link.self = lineup.your_peer;
  link.lineup = lineup;
  link.peers = options_.peers;
  link.digest_every = options_.digest_every;
  link.silence_ms = options_.silence_ms;
  link.send_interval_ms = options_.send_interval_ms;
  link_ = std::make_unique<MatchLink>(transport_, *sync_, link);
  held_.assign(lineup.seats.size(), SeatInput{});
}

NetMatch::~NetMatch() { Restore(); }

bool NetMatch::Start(const std::string& program_version, std::string& why) {
  const Lineup& lineup = options_.lineup;
  // saved_ is filled before any setting changes, so Restore can undo whatever follows.
  saved_ = std::make_unique<Saved>();
  Saved& was = *saved_;
  was.humans = HumanCount;
  was.bots = BotCount;
  was.player_names = PlayerNames;
  was.bot_names = BotNames;
  was.models = world_.ModelNames;
  was.keys = world_.Keys;
  was.seat_pads = world_.SeatPads;
  was.stick_seat = world_.StickSeat;
  was.collisions = world_.Match.Collisions;
  was.graphics = world_.Match.Graphics;
  was.time_limit = world_.TimeLimitSetting;
  was.frag_limit = world_.FragLimitSetting;
  was.bot_seats = world_.Bots.Seats;

  // This machine's people take its own first key sets and controllers, in order, whichever seats
  // the lineup gives them; the stick steers the last of them, as it steers the last person at one
  // keyboard.
  for (size_t i = 0; i < own_people_.size(); ++i) {
    const size_t seat = own_people_[i];
    world_.Keys[seat] = was.keys[i];
    world_.SeatPads[seat] = was.seat_pads[i];
  }
  for (size_t s = 0; s < world_.SeatPads.size(); ++s) {
    if (std::find(own_people_.begin(), own_people_.end(), s) == own_people_.end()) world_.SeatPads[s] = 0;
  }
  // With no people here, the stick seat is 4, past every index of the four-entry seat arrays.
  world_.StickSeat = own_people_.empty() ? 4 : own_people_.back();
  for (size_t s = 0; s < lineup.seats.size(); ++s) world_.SetSeatModel(static_cast<int32_t>(s), lineup.seats[s].person.model);

  int32_t bots = 0;
  for (const LineupSeat& seat : lineup.seats) bots += seat.bot ? 1 : 0;
  // Only this machine's plug-ins fly here; the other bot seats' keys come with the frames.
  world_.Bots.Seats.clear();
  // If this machine owns every bot seat, the list stays empty; otherwise it names only the seats
  // this machine owns.
  if (static_cast<int32_t>(own_bots_.size()) != bots) {
    for (const uint8_t seat : own_bots_) world_.Bots.Seats.push_back(seat);
  }
  recording::Recording rec;
  rec.header = HeaderOfLineup(lineup, program_version,
                              world_.ContentDigestOf(static_cast<int32_t>(lineup.seats.size()), lineup.graphics));
  // started_ is set before the recorded match starts, so a failed start is still undone by Restore
  // in the destructor.
  started_ = true;
  world_.NetworkMatch = true;
  if (!replay::StartRecordedMatch(world_, rec, program_version, why, !own_bots_.empty())) return false;
  world_.Bots.EachSeatOwnLibrary = world_.Bots.Libraries.size() > 1;
  return true;
}

void NetMatch::Restore() {
  // This does nothing before Start, and it clears started_, so a second call does nothing either.
  if (!started_ || !saved_) return;
  const Saved& was = *saved_;
  world_.ReplayFrame = nullptr;
  world_.ShowFrame = true;
  HumanCount = was.humans;
  BotCount = was.bots;
  PlayerNames = was.player_names;
  BotNames = was.bot_names;
  for (size_t s = 0; s < was.models.size(); ++s) {
    // SetSeatModel is called only for seats whose model changed.
    if (world_.ModelNames[s] != was.models[s]) world_.SetSeatModel(static_cast<int32_t>(s), was.models[s]);
  }
  world_.Keys = was.keys;
  world_.SeatPads = was.seat_pads;
  world_.StickSeat = was.stick_seat;
  world_.Match.Collisions = was.collisions;
  world_.Match.Graphics = was.graphics;
  world_.TimeLimitSetting = was.time_limit;
  world_.FragLimitSetting = was.frag_limit;
  world_.Bots.Seats = was.bot_seats;
  world_.NetworkMatch = false;
  started_ = false;
}

void NetMatch::HoldLocal(const recording::Frame& read) {
  for (const uint8_t seat : own_people_) {
    SeatInput& in = held_[seat];
    in.controls = static_cast<uint16_t>(read.seat_controls[seat] & kControlBits);
    in.pad_y = read.pad_y[seat];
    // Joystick axis and buttons are sent only with a seat whose stick bit is set; every other seat
    // sends zeros.
    const bool stick = (in.controls & kStickBit) != 0;
    in.joy_y = stick ? read.joy_y : 0;
    in.joy_buttons = stick ? read.joy_buttons : 0;
  }
}

void NetMatch::HoldBotKeys() {
  int32_t humans = 0;
  for (const LineupSeat& seat : options_.lineup.seats) humans += seat.bot ? 0 : 1;
  for (const uint8_t seat : own_bots_) {
    // Bot slots count from the first bot seat. Example: with 2 human seats, seat 3 reads
    // BotKeys[1]. An out-of-range slot keeps its earlier held input.
    const int32_t slot = seat - humans;
    if (slot < 0 || slot >= static_cast<int32_t>(world_.BotKeys.size())) continue;
    SeatInput& in = held_[seat];
    in = SeatInput{};
    in.bot_keys = world_.BotKeys[static_cast<size_t>(slot)];
    for (int k = 0; k < 9; ++k) {
      // Bit k is set for each nonzero key k. Example: nonzero keys 1 and 8 give controls 258.
      if (in.bot_keys[static_cast<size_t>(k)] != 0) in.controls = static_cast<uint16_t>(in.controls | 1u << k);
    }
  }
}

uint32_t NetMatch::Run(uint32_t now_ms, uint32_t most) {
  uint32_t ran = 0;
  for (;;) {
    if (Ended() || !stopped_.empty()) break;
    // The plug-ins were asked in the last frame run, which every peer has run the same way.
    HoldBotKeys();
    for (const uint8_t seat : own_people_) sync_->SetLocal(seat, held_[seat]);
    for (const uint8_t seat : own_bots_) sync_->SetLocal(seat, held_[seat]);
    // Inputs are set and exchanged before the budget check, so messages still flow when most is 0.
    link_->Exchange(now_ms);
    if (ran >= most) break;
    // Only the last frame the budget allows is drawn. With most 3, frames run at ran 0, 1 and 2,
    // and only the third is shown.
    show_ = ran + 1 == most;
    // Advance returns 0 when some seat's controls for the next frame have not yet come.
    if (sync_->Advance(1) == 0) {
      // A match stopped for every peer still runs the frames whose controls all came: a host
      // that reached the end and left has sent every frame up to it.
      stopped_ = link_->Stopped();
      break;
    }
    ++ran;
    // The digest is tagged with the frame just run.
    link_->Digest(sync_->Next() - 1, world_.Match.StateDigest());
  }
  return ran;
}

// At least one frame must have run, so a stopped flag left over from before the match does not
// count.
bool NetMatch::Ended() const { return world_.Match.MatchStopped != 0 && sync_->Next() > 0; }

bool NetMatch::Settled(uint32_t now_ms) {
  link_->Exchange(now_ms);
  // Exchange runs first so that missing controls are passed on before delivery is checked.
  return !link_->Stopped().empty() || link_->Delivered(sync_->Next());
}

void NetMatch::Leave() {
  // The end frame is sent only when the match actually ended here; leaving early sends 0. A stop
  // reason already known is kept.
  link_->Leave(Ended() ? sync_->Next() : 0);
  if (stopped_.empty()) stopped_ = link_->Stopped();
}

void NetMatch::Step(const std::vector<SeatInput>& seats, bool shown) {
  const recording::Frame frame = FrameOfSeats(options_.lineup, seats);
  // The frame lives only for this call, so the world's pointer to it is cleared before returning.
  world_.ReplayFrame = &frame;
  world_.ShowFrame = shown && show_;
  run_frame_();
  world_.ReplayFrame = nullptr;
  world_.ShowFrame = true;
}

// Save and Load carry only the world's match state, serialised by the match-state functions.
std::string NetMatch::Save() const { return SaveMatchState(world_.Match); }

void NetMatch::Load(const std::string& state) { LoadMatchState(world_.Match, state); }

}  // namespace net
