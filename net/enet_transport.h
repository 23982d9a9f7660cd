// enet_transport.h: the transport over ENet (UDP), for a host and for a joiner.
#pragma once

#include <memory>
#include <string>

#include "net/address.h"
#include "net/transport.h"

namespace net {

// Listens on `port` (all addresses) for up to `joiners` peers. Null with `problem` set when the
// port cannot be had (another program holds it) or ENet cannot start.
std::unique_ptr<Transport> HostTransport(uint16_t port, int joiners, std::string& problem);

// Connects to a host, waiting up to timeout_ms for it to answer; the host is then peer 0. Null with
// `problem` set when the name does not resolve or nobody answers.
std::unique_ptr<Transport> JoinTransport(const HostAddress& host, uint32_t timeout_ms, std::string& problem);

}  // namespace net
