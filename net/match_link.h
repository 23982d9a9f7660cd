// match_link.h: a network match's traffic once it has begun. The joiners talk to the host only; the
// host checks what each sends and passes what it has learnt on to the others, so that every peer
// learns the same controls for every seat from one place. Each message says which frames its
// sender still lacks, and the answer starts from there.
//
// What a peer may send is checked, never trusted: a message that does not decode, controls for a
// seat that is not the sender's, or a frame sent again with other controls drops that peer, with a
// line saying why, and the match plays on. So does a peer that says nothing for `silence_ms`; the
// host then flies its seats with no keys, and says so. Every `digest_every` frames each joiner sends
// the host its digest of the match; one that differs from the host's stops the match on every peer
// with "out of step at frame N".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/frame_sync.h"
#include "net/messages.h"
#include "net/transport.h"

namespace net {

struct LinkOptions {
  uint8_t self = 0;  // this peer's number: 0 for the host
  Lineup lineup;
  // The transport's peer for each other peer's number: for a joiner only the host (0).
  std::map<uint8_t, PeerId> peers;
  uint32_t digest_every = 100;
  uint32_t silence_ms = 3000;
  // Controls go out at every send_every-th exchange, each message holding the frames since; a
  // message the same as the last one to that peer goes again only resend_ms after it.
  uint32_t resend_ms = 10;
  // At most one controls message to a peer in this many milliseconds (0: whenever there is
  // something new). Each message repeats what the peer has not confirmed, so a longer interval
  // sends fewer, larger messages: fewer headers, at the cost of that much more delay.
  uint32_t send_interval_ms = 0;
  uint32_t send_every = 1;
};

class MatchLink {
 public:
  MatchLink(Transport& transport, FrameSync& sync, const LinkOptions& options);

  // Takes in what came (into the sync, checked, and on the host passed on), then sends this peer's
  // controls for the recent frames: a joiner to the host, the host to every joiner.
  void Exchange(uint32_t now_ms);
  // This peer's digest of the match after `frame`, a confirmed frame, when it is one of every
  // digest_every.
  void Digest(uint32_t frame, uint64_t digest);
  // Leaving on purpose: the others hear it at once. `ended_at`: the frame this peer's match ended
  // at, when it leaves at the end; 0 when it leaves midway.
  void Leave(uint32_t ended_at = 0);

  // Whether every other peer still in has said it has this peer's controls for every frame before
  // `frame`: a peer at the end of its match may go without leaving the others short.
  bool Delivered(uint32_t frame) const;
  // Why the match stopped for every peer; empty while it runs.
  const std::string& Stopped() const { return stopped_; }
  // What happened to other peers, a line each, oldest first ("peer 2 is dropped: ...").
  const std::vector<std::string>& Notices() const { return notices_; }
  // The peers dropped, in the order of their notices, and the name a peer goes by.
  const std::vector<uint8_t>& Dropped() const { return dropped_; }
  std::string NameOf(uint8_t peer) const;

 private:
  void Take(uint8_t peer, const std::string& bytes, uint32_t now_ms);
  // Drops a peer, with a notice saying why unless `why` is empty (a joiner that finished).
  void Drop(uint8_t peer, const std::string& why);
  void Stop(const std::string& why);
  void Compare(uint32_t frame);
  void SendInputs(uint32_t now_ms);
  bool is_own(uint8_t seat) const;

  Transport& transport_;
  FrameSync& sync_;
  LinkOptions options_;
  std::map<PeerId, uint8_t> peer_of_;        // the transport's peers, by number
  std::map<uint8_t, uint32_t> last_heard_;   // per peer still in the match
  std::map<uint8_t, uint32_t> acked_;        // per peer, the first frame it said it lacks
  // Per peer, the last controls message sent to it and when: the same again waits a while, so that
  // a peer waiting for frames does not send the same bytes at every turn of its loop.
  struct PeerSending {
    std::string last_bytes;
    uint32_t last_ms = 0;
  };
  std::map<uint8_t, PeerSending> sending_;
  std::vector<uint8_t> sent_seats_;          // the seats this peer sends controls for
  std::vector<uint8_t> taken_seats_;         // the host's: seats of peers that have gone
  std::map<uint32_t, uint64_t> own_digests_;
  std::map<uint32_t, std::map<uint8_t, uint64_t>> their_digests_;  // the host's, by frame and peer
  uint64_t exchanges_ = 0;
  std::string stopped_;
  std::vector<std::string> notices_;
  std::vector<uint8_t> dropped_;
};

}  // namespace net
