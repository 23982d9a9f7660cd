// enet_transport.cpp: see enet_transport.h.
#include "net/enet_transport.h"

#include <chrono>
#include <thread>

#include <enet/enet.h>

#include <map>
#include <mutex>

namespace net {
namespace {

// ENet is started once for the process and kept: hosts come and go, the library stays.
bool StartEnet() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] { started = enet_initialize() == 0; });
  return started;
}

// One channel: reliable and unreliable messages share it, and ENet keeps the reliable ones in
// order among themselves.
constexpr size_t kChannels = 1;

class EnetTransport final : public Transport {
 public:
  explicit EnetTransport(ENetHost* host) : host_(host) {
    // Larger packets are refused by ENet before they are put together, and a peer cannot make the
    // host hold more than a few messages' worth of pieces.
    host_->maximumPacketSize = kMaxMessageBytes;
    host_->maximumWaitingData = 64 * kMaxMessageBytes;
  }
  ~EnetTransport() override {
    for (auto& [id, peer] : peers_) enet_peer_disconnect_now(peer, 0);
    enet_host_flush(host_);
    enet_host_destroy(host_);
  }
  EnetTransport(const EnetTransport&) = delete;
  EnetTransport& operator=(const EnetTransport&) = delete;

  void Send(PeerId peer, std::string_view bytes, bool reliable) override {
    const auto found = peers_.find(peer);
    if (found == peers_.end() || bytes.size() > kMaxMessageBytes) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (packet && enet_peer_send(found->second, 0, packet) != 0) enet_packet_destroy(packet);
  }

  std::optional<TransportEvent> Next(uint32_t wait_ms) override {
    ENetEvent event;
    while (enet_host_service(host_, &event, wait_ms) > 0) {
      switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
          const PeerId id = next_id_++;
          event.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id) + 1);
          peers_[id] = event.peer;
          return TransportEvent{TransportEvent::Kind::kJoined, id, {}};
        }
        case ENET_EVENT_TYPE_RECEIVE: {
          TransportEvent received{TransportEvent::Kind::kMessage, IdOf(event.peer),
                                  std::string(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength)};
          enet_packet_destroy(event.packet);
          if (peers_.count(received.peer) == 0) continue;
          return received;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
          const PeerId id = IdOf(event.peer);
          if (peers_.erase(id) == 0) continue;
          return TransportEvent{TransportEvent::Kind::kLeft, id, {}};
        }
        case ENET_EVENT_TYPE_NONE:
          break;
      }
      wait_ms = 0;
    }
    return std::nullopt;
  }

  void Drop(PeerId peer) override {
    const auto found = peers_.find(peer);
    if (found == peers_.end()) return;
    enet_peer_reset(found->second);
    peers_.erase(found);
  }

  void Flush() override { enet_host_flush(host_); }

  uint32_t RoundTripMs(PeerId peer) const override {
    const auto found = peers_.find(peer);
    return found == peers_.end() ? 0 : found->second->roundTripTime;
  }

  uint64_t BytesSent() const override { return host_->totalSentData; }

  // A joiner's host, connected before the transport is handed out, is peer 0.
  void Adopt(ENetPeer* peer) {
    peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(next_id_) + 1);
    peers_[next_id_++] = peer;
  }

 private:
  static PeerId IdOf(const ENetPeer* peer) {
    const auto tag = reinterpret_cast<uintptr_t>(peer->data);
    return tag == 0 ? UINT32_MAX : static_cast<PeerId>(tag - 1);
  }

  ENetHost* host_;
  std::map<PeerId, ENetPeer*> peers_;
  PeerId next_id_ = 0;
};

}  // namespace

std::unique_ptr<Transport> HostTransport(uint16_t port, int joiners, std::string& problem) {
  if (!StartEnet()) {
    problem = "the network library could not start";
    return nullptr;
  }
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  ENetHost* host = enet_host_create(&address, static_cast<size_t>(joiners), kChannels, 0, 0);
  if (!host) {
    problem = "port " + std::to_string(port) + " cannot be opened (another program may be using it)";
    return nullptr;
  }
  return std::make_unique<EnetTransport>(host);
}

std::unique_ptr<Transport> JoinTransport(const HostAddress& target, uint32_t timeout_ms, std::string& problem) {
  if (!StartEnet()) {
    problem = "the network library could not start";
    return nullptr;
  }
  ENetAddress address{};
  if (enet_address_set_host(&address, target.host.c_str()) != 0) {
    problem = "the host " + target.host + " was not found";
    return nullptr;
  }
  address.port = target.port;
  ENetHost* host = enet_host_create(nullptr, 1, kChannels, 0, 0);
  if (!host) {
    problem = "the network library could not open a connection";
    return nullptr;
  }
  auto transport = std::make_unique<EnetTransport>(host);
  ENetPeer* peer = enet_host_connect(host, &address, kChannels, 0);
  // A host not listening yet (its program still starting) answers the first datagrams with a
  // refusal, which the service reports as an error: the connection is tried again until the time
  // is up, as it would be if they had been lost.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (peer && std::chrono::steady_clock::now() < until) {
    ENetEvent event;
    const int served = enet_host_service(host, &event, 20);
    if (served > 0 && event.type == ENET_EVENT_TYPE_CONNECT) {
      // The host counts the joiner in when this side's acknowledgement reaches it: sent now, not
      // at the next call.
      enet_host_flush(host);
      transport->Adopt(peer);
      return transport;
    }
    if (served < 0 || peer->state == ENET_PEER_STATE_DISCONNECTED) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      enet_peer_reset(peer);
      peer = enet_host_connect(host, &address, kChannels, 0);
    }
  }
  if (peer) enet_peer_reset(peer);
  problem = "no answer from " + target.host + ":" + std::to_string(target.port);
  return nullptr;
}

}  // namespace net
