// test_net.cpp: the network layer under the match: addresses as players type them, and ENet
// carrying messages between two transports on this machine.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/address.h"
#include "net/enet_transport.h"
#include "net/udp_relay.h"

namespace {

TEST(HostAddress, TakesANameOrAddressWithAnOptionalPort) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
  } cases[] = {
      {"example.org", true, "example.org", net::kDefaultPort},
      {"192.168.1.20:47300", true, "192.168.1.20", 47300},
      {"my-box:1", true, "my-box", 1},
      {"my-box:65535", true, "my-box", 65535},
      {"", false, "", 0},
      {":47300", false, "", 0},
      {"my-box:", false, "", 0},
      {"my-box:0", false, "", 0},
      {"my-box:65536", false, "", 0},
      {"my-box:+80", false, "", 0},
      {"my-box:80x", false, "", 0},
      {"my box", false, "", 0},
      {"my-box;rm -rf", false, "", 0},
      {"[::1]:80", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string problem;
    const std::optional<net::HostAddress> address = net::ParseHostAddress(c.text, problem);
    ASSERT_EQ(address.has_value(), c.ok) << problem;
    if (!c.ok) {
      EXPECT_FALSE(problem.empty());
      continue;
    }
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
  }
  EXPECT_EQ(net::ParsePort("47219"), std::optional<uint16_t>(47219));
  EXPECT_EQ(net::ParsePort("047219"), std::nullopt) << "six characters";
  EXPECT_EQ(net::ParsePort("-1"), std::nullopt);
}

// A host on a port of its own: tests running side by side each take one from a range.
std::unique_ptr<net::Transport> HostOnFreePort(uint16_t& port) {
  std::string problem;
  for (port = 47400; port < 47500; ++port) {
    if (auto host = net::HostTransport(port, 3, problem)) return host;
  }
  ADD_FAILURE() << problem;
  return nullptr;
}

// Events from a transport until one of `kind` comes, or two seconds pass.
std::optional<net::TransportEvent> WaitFor(net::Transport& transport, net::TransportEvent::Kind kind,
                                           net::Transport* other = nullptr) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < until) {
    if (other) other->Next(0);
    if (auto event = transport.Next(5); event && event->kind == kind) return event;
  }
  return std::nullopt;
}

TEST(EnetTransport, CarriesMessagesBothWaysAndTellsWhoCameAndWent) {
  uint16_t port = 0;
  auto host = HostOnFreePort(port);
  ASSERT_TRUE(host);
  // The joiner's handshake needs the host to answer while the joiner waits: a thread of its own.
  std::unique_ptr<net::Transport> joiner;
  std::string problem;
  std::thread joining([&] { joiner = net::JoinTransport({"127.0.0.1", port}, 2000, problem); });
  const auto joined = WaitFor(*host, net::TransportEvent::Kind::kJoined);
  joining.join();
  ASSERT_TRUE(joiner) << problem;
  ASSERT_TRUE(joined);

  joiner->Send(0, "hello host", true);
  const auto at_host = WaitFor(*host, net::TransportEvent::Kind::kMessage, joiner.get());
  ASSERT_TRUE(at_host);
  EXPECT_EQ(at_host->peer, joined->peer);
  EXPECT_EQ(at_host->bytes, "hello host");

  host->Send(joined->peer, std::string(200, 'x'), true);
  const auto at_joiner = WaitFor(*joiner, net::TransportEvent::Kind::kMessage, host.get());
  ASSERT_TRUE(at_joiner);
  EXPECT_EQ(at_joiner->bytes, std::string(200, 'x'));
  EXPECT_LT(host->RoundTripMs(joined->peer), 1000u);

  joiner.reset();  // leaves at once
  EXPECT_TRUE(WaitFor(*host, net::TransportEvent::Kind::kLeft)) << "the host hears the joiner go";
}

// A message over the limit is refused by ENet before it is put together: it never arrives, and the
// peer's reliable messages after it wait behind it, so the match's watch for silent peers is what
// drops such a peer.
TEST(EnetTransport, NeverDeliversAMessageLargerThanTheLimit) {
  uint16_t port = 0;
  auto host = HostOnFreePort(port);
  ASSERT_TRUE(host);
  // A peer that is not our transport, sending what ours never would.
  ENetHost* raw = enet_host_create(nullptr, 1, 1, 0, 0);
  ASSERT_NE(raw, nullptr);
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = port;
  ENetPeer* peer = enet_host_connect(raw, &address, 1, 0);
  std::optional<net::TransportEvent> joined;
  ENetEvent event;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  bool connected = false;
  while (std::chrono::steady_clock::now() < until && !(connected && joined)) {
    if (enet_host_service(raw, &event, 5) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
    if (!joined) joined = host->Next(5);
  }
  ASSERT_TRUE(connected && joined);
  const std::string oversized(net::kMaxMessageBytes * 4, 'o');
  enet_peer_send(peer, 0, enet_packet_create(oversized.data(), oversized.size(), ENET_PACKET_FLAG_RELIABLE));
  const std::string fine = "after";
  enet_peer_send(peer, 0, enet_packet_create(fine.data(), fine.size(), ENET_PACKET_FLAG_RELIABLE));
  std::vector<std::string> delivered;
  const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
  while (std::chrono::steady_clock::now() < settle) {
    enet_host_service(raw, &event, 2);
    if (auto got = host->Next(2); got && got->kind == net::TransportEvent::Kind::kMessage) delivered.push_back(got->bytes);
  }
  for (const std::string& bytes : delivered) EXPECT_LE(bytes.size(), net::kMaxMessageBytes);
  // Nor does it hold the host up: another peer joins and is heard.
  std::unique_ptr<net::Transport> joiner;
  std::string problem;
  std::thread joining([&] { joiner = net::JoinTransport({"127.0.0.1", port}, 2000, problem); });
  const auto second = WaitFor(*host, net::TransportEvent::Kind::kJoined);
  joining.join();
  ASSERT_TRUE(joiner && second) << problem;
  joiner->Send(0, "still here", true);
  const auto heard = WaitFor(*host, net::TransportEvent::Kind::kMessage, joiner.get());
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->peer, second->peer);
  EXPECT_EQ(heard->bytes, "still here");
  enet_peer_reset(peer);
  enet_host_destroy(raw);
}

TEST(EnetTransport, JoiningWhereNobodyListensFailsWithAReason) {
  std::string problem;
  const auto started = std::chrono::steady_clock::now();
  auto joiner = net::JoinTransport({"127.0.0.1", 47399}, 300, problem);
  EXPECT_FALSE(joiner);
  EXPECT_NE(problem.find("no answer"), std::string::npos) << problem;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  problem.clear();
  EXPECT_FALSE(net::JoinTransport({"no-such-host.invalid", 47219}, 300, problem));
  EXPECT_NE(problem.find("not found"), std::string::npos) << problem;
}

// Through a relay of 50 ms each way, jittered by 10 ms, losing 3 % of datagrams: every reliable
// message arrives once and in order, and the round trip ENet measures is the relay's.
TEST(EnetTransport, ReliableMessagesSurviveALossyLateNetwork) {
  uint16_t port = 0;
  auto host = HostOnFreePort(port);
  ASSERT_TRUE(host);
  std::string problem;
  std::unique_ptr<net::UdpRelay> relay;
  uint16_t relay_port = 47500;
  for (; !relay && relay_port < 47600; ++relay_port) relay = net::UdpRelay::Start(relay_port, port, {50, 10, 0.03, 7}, problem);
  ASSERT_TRUE(relay) << problem;
  --relay_port;

  std::unique_ptr<net::Transport> joiner;
  std::thread joining([&] { joiner = net::JoinTransport({"127.0.0.1", relay_port}, 3000, problem); });
  const auto joined = WaitFor(*host, net::TransportEvent::Kind::kJoined);
  joining.join();
  ASSERT_TRUE(joiner && joined) << problem;

  // A message each way every 5 ms, as a match sends its frames: a datagram each, and their
  // acknowledgements, some hundreds in all.
  constexpr int kMessages = 200;
  std::vector<std::string> up, down;
  int sent = 0;
  auto next_send = std::chrono::steady_clock::now();
  const auto until = next_send + std::chrono::seconds(15);
  while ((up.size() < kMessages || down.size() < kMessages) && std::chrono::steady_clock::now() < until) {
    if (sent < kMessages && std::chrono::steady_clock::now() >= next_send) {
      joiner->Send(0, "up " + std::to_string(sent), true);
      host->Send(joined->peer, "down " + std::to_string(sent), true);
      ++sent;
      next_send += std::chrono::milliseconds(5);
    }
    if (auto event = host->Next(1); event && event->kind == net::TransportEvent::Kind::kMessage) up.push_back(event->bytes);
    if (auto event = joiner->Next(1); event && event->kind == net::TransportEvent::Kind::kMessage) down.push_back(event->bytes);
  }
  ASSERT_EQ(up.size(), static_cast<size_t>(kMessages));
  ASSERT_EQ(down.size(), static_cast<size_t>(kMessages));
  for (int i = 0; i < kMessages; ++i) {
    EXPECT_EQ(up[static_cast<size_t>(i)], "up " + std::to_string(i));
    EXPECT_EQ(down[static_cast<size_t>(i)], "down " + std::to_string(i));
  }
  EXPECT_GT(relay->Dropped(), 0u) << "the relay lost nothing: the test proved nothing about losses";
  const uint32_t round_trip = host->RoundTripMs(joined->peer);
  EXPECT_GE(round_trip, 60u);
  EXPECT_LE(round_trip, 250u);
}

}  // namespace
