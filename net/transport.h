// transport.h: how peers of a network match reach each other, and nothing more: connections come
// and go, and messages (bytes) arrive from a peer, reliably and in order or not at all. The match's
// protocol (net/messages) and its sync stand on this; ENet carries it between machines
// (enet_transport.h), and tests put a lossy stand-in in its place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// The largest message a peer may send; anything larger is refused before it is read.
inline constexpr size_t kMaxMessageBytes = 1024;

using PeerId = uint32_t;

struct TransportEvent {
  enum class Kind { kJoined, kMessage, kLeft };
  Kind kind = Kind::kMessage;
  PeerId peer = 0;
  std::string bytes;  // a message's bytes
};

class Transport {
 public:
  virtual ~Transport() = default;
  // Queues a message for a peer: `reliable` ones arrive once and in order with each other; the
  // others arrive at most once, and may not arrive at all. Sending to a peer that has gone does
  // nothing.
  virtual void Send(PeerId peer, std::string_view bytes, bool reliable) = 0;
  // The next thing that happened, waiting up to wait_ms for one; sends what was queued.
  virtual std::optional<TransportEvent> Next(uint32_t wait_ms) = 0;
  // Sends what was queued now, without waiting for the next call of Next: for a last word.
  virtual void Flush() {}
  // Ends the connection to a peer at once (it sent something it must not).
  virtual void Drop(PeerId peer) = 0;
  // The latest measured round trip to a peer, in milliseconds.
  virtual uint32_t RoundTripMs(PeerId peer) const = 0;
  // Everything sent so far, in bytes as they leave in datagrams (the transport's own headers
  // included, those of UDP and IP not).
  virtual uint64_t BytesSent() const = 0;
};

}  // namespace net
