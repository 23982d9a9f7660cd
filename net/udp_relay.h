// udp_relay.h: a UDP relay that stands between the peers of a network match and the host, and
// treats their datagrams as a poor network would: each one late by a delay with some jitter, some
// lost. Each peer that sends to the relay gets an address of its own toward the host, as behind a
// router. For the network tests and the benchmark; the game never uses it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace net {

struct RelayConditions {
  uint32_t delay_ms = 0;   // each way
  uint32_t jitter_ms = 0;  // each datagram's delay is delay_ms plus or minus up to this
  double loss = 0.0;       // the share of datagrams dropped, each way
  uint32_t seed = 1;       // for the jitter and the losses
};

class UdpRelay {
 public:
  // Listens on 127.0.0.1:listen_port and passes what comes to 127.0.0.1:host_port, and the answers
  // back, on a thread of its own until destroyed. Null with `problem` set when the port cannot be had.
  static std::unique_ptr<UdpRelay> Start(uint16_t listen_port, uint16_t host_port, const RelayConditions& conditions,
                                         std::string& problem);
  virtual ~UdpRelay() = default;
  // Datagrams passed and dropped so far, both ways.
  virtual uint64_t Passed() const = 0;
  virtual uint64_t Dropped() const = 0;
};

}  // namespace net
