// match_link.cpp: see match_link.h.
#include "net/match_link.h"

#include <algorithm>

#include "net/lobby.h"

namespace net {

MatchLink::MatchLink(Transport& transport, FrameSync& sync, const LinkOptions& options)
    : transport_(transport), sync_(sync), options_(options), sent_seats_(SeatsOf(options.lineup, options.self)) {
  for (const auto& [peer, id] : options_.peers) {
    peer_of_[id] = peer;
    last_heard_[peer] = 0;
  }
}

bool MatchLink::is_own(uint8_t seat) const {
  return std::find(sent_seats_.begin(), sent_seats_.end(), seat) != sent_seats_.end();
}

std::string MatchLink::NameOf(uint8_t peer) const {
  for (const LineupSeat& seat : options_.lineup.seats) {
    if (seat.peer == peer && !seat.bot) return seat.person.name;
  }
  // A joiner of the arena brings only bots.
  for (const LineupSeat& seat : options_.lineup.seats) {
    if (seat.peer == peer && peer != 0) return seat.person.name;
  }
  return peer == 0 ? "the host" : "peer " + std::to_string(peer);
}

void MatchLink::Exchange(uint32_t now_ms) {
  if (!stopped_.empty()) return;
  for (auto& [peer, heard] : last_heard_) {
    if (heard == 0) heard = now_ms;  // the clock starts with the first exchange
  }
  while (auto event = transport_.Next(0)) {
    const auto found = peer_of_.find(event->peer);
    if (found == peer_of_.end()) continue;
    const uint8_t peer = found->second;
    if (event->kind == TransportEvent::Kind::kLeft) {
      Drop(peer, NameOf(peer) + " left");
    } else if (event->kind == TransportEvent::Kind::kMessage) {
      Take(peer, event->bytes, now_ms);
    }
    if (!stopped_.empty()) return;
  }
  // A peer silent too long is gone.
  std::vector<uint8_t> silent;
  for (const auto& [peer, heard] : last_heard_) {
    if (now_ms - heard >= options_.silence_ms) silent.push_back(peer);
  }
  for (const uint8_t peer : silent) Drop(peer, NameOf(peer) + " has said nothing for " + std::to_string(options_.silence_ms / 1000) + " s");
  if (!stopped_.empty()) return;
  // The seats of peers that have gone hold nothing, frame after frame.
  for (const uint8_t seat : taken_seats_) sync_.SetLocal(seat, SeatInput{});
  if (exchanges_++ % std::max<uint32_t>(options_.send_every, 1) == 0) SendInputs(now_ms);
}

void MatchLink::Take(uint8_t peer, const std::string& bytes, uint32_t now_ms) {
  if (last_heard_.count(peer) == 0) return;
  last_heard_[peer] = now_ms;
  Message message;
  std::string problem;
  if (!Decode(bytes, message, problem)) {
    Drop(peer, NameOf(peer) + " sent a malformed message (" + problem + ")");
    return;
  }
  const bool host = options_.self == 0;
  if (const auto* controls = std::get_if<Controls>(&message)) {
    uint32_t& acked = acked_[peer];
    acked = std::max(acked, controls->have);
    for (const Inputs& run : controls->runs) {
      if (host) {
        const std::vector<uint8_t> theirs = SeatsOf(options_.lineup, peer);
        if (std::find(theirs.begin(), theirs.end(), run.seat) == theirs.end()) {
          Drop(peer, NameOf(peer) + " sent controls for seat " + std::to_string(run.seat + 1) + ", not its own");
          return;
        }
      }
      if (!sync_.InWindow(run)) {
        const std::string why = " sent controls for frame " + std::to_string(run.first_frame) +
                                ", far outside the match's window at frame " + std::to_string(sync_.Next());
        if (host) {
          Drop(peer, NameOf(peer) + why);
        } else {
          Stop("the host" + why);
        }
        return;
      }
      if (!sync_.Receive(run)) {
        if (host) {
          Drop(peer, NameOf(peer) + " sent other controls for frames it had sent");
        } else {
          Stop("the host sent other controls for frames it had sent");
        }
        return;
      }
    }
  } else if (const auto* digest = std::get_if<net::Digest>(&message)) {
    if (!host) return;
    their_digests_[digest->frame][peer] = digest->digest;
    Compare(digest->frame);
  } else if (const auto* refuse = std::get_if<Refuse>(&message)) {
    // Only the host stops a match, and only by saying why.
    if (!host) stopped_ = refuse->reason;
  } else if (const auto* bye = std::get_if<Bye>(&message)) {
    if (host) {
      // A joiner at the end of its match has nothing more to send: it goes without a word.
      Drop(peer, bye->ended_at != 0 && bye->ended_at <= sync_.Confirmed() + sync_.InputDelay() + kMaxFramesInInputs
                     ? ""
                     : NameOf(peer) + " left");
    } else {
      stopped_ = "the host left the match";
    }
  } else {
    // Hello and lineup belong before the match.
    if (host) {
      Drop(peer, NameOf(peer) + " sent a message that has no place in a match");
    } else {
      Stop("the host sent a message that has no place in a match");
    }
  }
}

void MatchLink::Drop(uint8_t peer, const std::string& why) {
  if (last_heard_.erase(peer) == 0) return;
  const auto id = options_.peers.find(peer);
  if (options_.self != 0) {
    // A joiner without its host has no match.
    stopped_ = why;
    if (id != options_.peers.end()) transport_.Drop(id->second);
    return;
  }
  if (id != options_.peers.end()) transport_.Drop(id->second);
  if (!why.empty()) {
    notices_.push_back(why + ": its seats fly on with no keys");
    dropped_.push_back(peer);
  }
  // Its seats are the host's to send from now on, holding nothing.
  for (const uint8_t seat : SeatsOf(options_.lineup, peer)) {
    sync_.TakeOver(seat);
    sent_seats_.push_back(seat);
    taken_seats_.push_back(seat);
  }
}

void MatchLink::Stop(const std::string& why) {
  stopped_ = why;
  if (options_.self == 0) {
    const std::string bytes = Encode(Refuse{why});
    for (const auto& [peer, heard] : last_heard_) transport_.Send(options_.peers.at(peer), bytes, true);
  }
}

void MatchLink::Digest(uint32_t frame, uint64_t digest) {
  if (!stopped_.empty() || options_.digest_every == 0 || frame % options_.digest_every != 0) return;
  if (options_.self != 0) {
    transport_.Send(options_.peers.at(0), Encode(net::Digest{frame, digest}), true);
    return;
  }
  own_digests_[frame] = digest;
  Compare(frame);
}

void MatchLink::Compare(uint32_t frame) {
  const auto own = own_digests_.find(frame);
  const auto theirs = their_digests_.find(frame);
  if (own == own_digests_.end() || theirs == their_digests_.end()) return;
  for (const auto& [peer, digest] : theirs->second) {
    if (digest != own->second) {
      Stop("out of step at frame " + std::to_string(frame));
      return;
    }
  }
  // Older frames are settled.
  their_digests_.erase(their_digests_.begin(), theirs);
  own_digests_.erase(own_digests_.begin(), own);
}

void MatchLink::SendInputs(uint32_t now_ms) {
  // To each peer still in: the seats it does not steer and this peer knows of (a joiner its own,
  // the host every other), from the first frame that peer lacks, 32 frames a seat at most; and
  // what this peer itself lacks of the seats that peer sends.
  const bool host = options_.self == 0;
  for (const auto& [peer, heard] : last_heard_) {
    const std::vector<uint8_t> theirs = SeatsOf(options_.lineup, peer);
    auto is_theirs = [&theirs](uint8_t seat) { return std::find(theirs.begin(), theirs.end(), seat) != theirs.end(); };
    uint32_t have = UINT32_MAX;
    for (uint8_t seat = 0; seat < options_.lineup.seats.size(); ++seat) {
      const bool they_send = host ? is_theirs(seat) : !is_own(seat);
      if (they_send) have = std::min(have, sync_.FirstUnknown(seat));
    }
    if (have == UINT32_MAX) have = sync_.Confirmed();
    // From the first frame the peer lacks, as far as its last word said: a message holds 32
    // frames a seat, so with a longer delay the rest follows once the peer has these. (Repeating
    // only the last few frames sent, rather than all the peer has not confirmed, saved little and
    // left a peer waiting a while whenever the few did not cover a loss.)
    PeerSending& sending = sending_[peer];
    const uint32_t from = acked_[peer];
    Controls controls;
    controls.have = have;
    for (uint8_t seat = 0; seat < options_.lineup.seats.size(); ++seat) {
      const bool we_send = host ? !is_theirs(seat) : is_own(seat);
      if (!we_send) continue;
      Inputs run = sync_.InputsFrom(seat, from);
      if (!run.frames.empty()) controls.runs.push_back(std::move(run));
    }
    // One message for all the seats: a header, not one a seat.
    // A peer with nothing new still says what it has, and that it is there: a peer waiting for
    // frames is not a silent one.
    std::string bytes = Encode(controls);
    if (bytes == sending.last_bytes && now_ms - sending.last_ms < options_.resend_ms) continue;
    if (now_ms - sending.last_ms < options_.send_interval_ms && sending.last_ms != 0) continue;
    transport_.Send(options_.peers.at(peer), bytes, false);
    sending.last_bytes = std::move(bytes);
    sending.last_ms = now_ms;
  }
}

bool MatchLink::Delivered(uint32_t frame) const {
  for (const auto& [peer, heard] : last_heard_) {
    const auto acked = acked_.find(peer);
    if (acked == acked_.end() || acked->second < frame) return false;
  }
  return true;
}

void MatchLink::Leave(uint32_t ended_at) {
  const std::string bytes = Encode(Bye{ended_at});
  for (const auto& [peer, heard] : last_heard_) transport_.Send(options_.peers.at(peer), bytes, true);
  transport_.Flush();
  last_heard_.clear();
  stopped_ = "left";
}

}  // namespace net
