// test_match_link.cpp: a host and joiners playing one match through a network that delays,
// reorders and loses, with what a peer sends checked: they end in the same match; a peer that sends
// what it must not, or falls silent, is dropped while the others play on; a peer whose match has
// gone its own way stops the match for everyone.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "net/enet_transport.h"
#include "net/frame_sync.h"
#include "net/lobby.h"
#include "net/match_link.h"
#include "tests/support/digest_match.h"

namespace {

// Endpoints that reach each other through one simulated network: a message is late by a delay
// with jitter, so unreliable ones pass each other, and a share of those are lost; reliable ones
// keep their order between two endpoints and always arrive. Endpoint i is peer i to the others.
class LossyNetwork {
 public:
  LossyNetwork(int endpoints, uint32_t delay_ms, uint32_t jitter_ms, double loss)
      : delay_(delay_ms), jitter_(jitter_ms), loss_(loss), random_(5) {
    for (int i = 0; i < endpoints; ++i) endpoints_.push_back(std::make_unique<Endpoint>(*this, i));
  }
  net::Transport& At(int i) { return *endpoints_[static_cast<size_t>(i)]; }
  void SetTime(uint32_t now_ms) { now_ = now_ms; }
  // Endpoint i falls silent, as a machine that hangs: nothing from it arrives any more.
  void Silence(int i) { silent_.insert(i); }

 private:
  struct Message {
    uint32_t due;
    uint64_t order;
    int from;
    std::string bytes;
  };
  class Endpoint final : public net::Transport {
   public:
    Endpoint(LossyNetwork& network, int self) : network_(network), self_(self) {}
    void Send(net::PeerId peer, std::string_view bytes, bool reliable) override {
      network_.Post(self_, static_cast<int>(peer), std::string(bytes), reliable);
    }
    std::optional<net::TransportEvent> Next(uint32_t) override {
      auto& inbox = network_.inboxes_[self_];
      for (auto it = inbox.begin(); it != inbox.end(); ++it) {
        if (it->due > network_.now_) continue;
        const Message message = *it;
        inbox.erase(it);
        if (dropped_.count(message.from) != 0) return Next(0);
        return net::TransportEvent{net::TransportEvent::Kind::kMessage, static_cast<net::PeerId>(message.from), message.bytes};
      }
      return std::nullopt;
    }
    void Drop(net::PeerId peer) override { dropped_.insert(static_cast<int>(peer)); }
    uint32_t RoundTripMs(net::PeerId) const override { return 2 * network_.delay_; }
    uint64_t BytesSent() const override { return 0; }

   private:
    LossyNetwork& network_;
    int self_;
    std::set<int> dropped_;
  };

  void Post(int from, int to, std::string bytes, bool reliable) {
    if (silent_.count(from) != 0) return;
    if (!reliable && std::uniform_real_distribution<double>(0.0, 1.0)(random_) < loss_) return;
    const int wobble = std::uniform_int_distribution<int>(-static_cast<int>(jitter_), static_cast<int>(jitter_))(random_);
    uint32_t due = now_ + static_cast<uint32_t>(std::max(0, static_cast<int>(delay_) + wobble));
    if (reliable) {
      uint32_t& last = last_reliable_[{from, to}];
      due = std::max(due, last);
      last = due;
    }
    auto& inbox = inboxes_[to];
    const Message message{due, order_++, from, std::move(bytes)};
    // Kept in the order they fall due, those due together in the order they were sent.
    auto at = inbox.begin();
    while (at != inbox.end() && (at->due < message.due || (at->due == message.due && at->order < message.order))) ++at;
    inbox.insert(at, message);
  }

  uint32_t delay_, jitter_;
  double loss_;
  std::mt19937 random_;
  uint32_t now_ = 0;
  uint64_t order_ = 0;
  std::vector<std::unique_ptr<Endpoint>> endpoints_;
  std::map<int, std::vector<Message>> inboxes_;
  std::map<std::pair<int, int>, uint32_t> last_reliable_;
  std::set<int> silent_;
};

uint16_t Held(size_t seat, uint32_t frame) { return static_cast<uint16_t>(((frame / (4 + seat)) * 13 + seat) & 0x3FF); }

// A host with one seat and two joiners with one seat each, by input delay: a frame runs once every
// seat's controls for it are known, so each peer's match is always a confirmed one and its digest
// after every hundredth frame can be compared.
struct Match {
  static constexpr int kPeers = 3;
  LossyNetwork network{kPeers, 40, 10, 0.05};
  net::Lineup lineup = net::MakeLineup({}, {{"Host", "k"}}, {{{"First", "k"}}, {{"Second", "k"}}}, {});
  std::vector<DigestMatch> matches = std::vector<DigestMatch>(kPeers);
  std::vector<std::unique_ptr<net::FrameSync>> syncs;
  std::vector<std::unique_ptr<net::MatchLink>> links;
  std::set<int> hung;  // peers that stopped running altogether

  Match() {
    for (int p = 0; p < kPeers; ++p) {
      net::SyncOptions options;
      options.seats = kPeers;
      options.local.assign(kPeers, false);
      options.local[static_cast<size_t>(p)] = true;
      options.input_delay = 8;
      syncs.push_back(std::make_unique<net::FrameSync>(options, matches[static_cast<size_t>(p)]));
      net::LinkOptions link;
      link.self = static_cast<uint8_t>(p);
      link.lineup = lineup;
      if (p == 0) {
        link.peers = {{1, 1}, {2, 2}};
      } else {
        link.peers = {{0, 0}};
      }
      links.push_back(std::make_unique<net::MatchLink>(network.At(p), *syncs.back(), link));
    }
  }

  uint32_t tick = 0;

  // Runs every peer a frame a tick of 10 ms until all reach `frames`, or 40 s pass.
  void Play(uint32_t frames) {
    for (const uint32_t until = tick + 4000; tick < until; ++tick) {
      network.SetTime(tick * 10);
      bool done = true;
      for (int p = 0; p < kPeers; ++p) {
        if (hung.count(p) != 0) continue;
        net::FrameSync& sync = *syncs[static_cast<size_t>(p)];
        net::MatchLink& link = *links[static_cast<size_t>(p)];
        if (!link.Stopped().empty()) continue;
        const uint32_t next = sync.Next();
        if (next < frames) sync.SetLocal(static_cast<uint8_t>(p), {Held(static_cast<size_t>(p), next + 8)});
        if (sync.Advance(next < frames ? 1 : 0) == 1) link.Digest(sync.Next(), matches[static_cast<size_t>(p)].digest());
        link.Exchange(tick * 10);
        if (sync.Next() < frames || sync.Confirmed() < frames) done = false;
      }
      if (done) return;
    }
  }
};

TEST(MatchLink, AHostAndTwoJoinersEndInTheSameMatch) {
  Match match;
  match.Play(600);
  for (int p = 0; p < Match::kPeers; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(match.links[static_cast<size_t>(p)]->Stopped(), "");
    EXPECT_TRUE(match.links[static_cast<size_t>(p)]->Notices().empty());
    EXPECT_EQ(match.syncs[static_cast<size_t>(p)]->Next(), 600u);
    EXPECT_EQ(match.matches[static_cast<size_t>(p)].Save(), match.matches[0].Save());
  }
}

// Bad messages from the first joiner, each alone: the host drops it with the reason, and the host
// and the second joiner play the match to its end, in step.
TEST(MatchLink, AJoinerThatSendsWhatItMustNotIsDroppedAndTheOthersPlayOn) {
  net::Inputs foreign;
  foreign.seat = 2;  // the second joiner's
  foreign.first_frame = 200;
  foreign.frames = {net::SeatInput{}};
  net::Inputs far;
  far.seat = 1;
  far.first_frame = 100000;
  far.frames = {net::SeatInput{}};
  struct Case {
    const char* name;
    std::vector<std::string> messages;
    const char* notice;  // empty: the host plays on with the joiner still in
  } cases[] = {
      {"garbage", {std::string("\xFF\x01\x02", 3)}, "First sent a malformed message (a message of unknown kind 255)"},
      {"cut short", {net::Encode(net::Digest{1, 2}).substr(0, 5)}, "First sent a malformed message (a message cut short)"},
      {"another peer's seat", {net::Encode(net::Controls{0, {foreign}})}, "First sent controls for seat 3, not its own"},
      {"a hello mid-match", {net::Encode(net::Hello{net::kProtocol, "1", 0, {{"X", "k"}}})}, "no place in a match"},
      {"frames far ahead", {net::Encode(net::Controls{0, {far}})}, "First sent controls for frame 100000, far outside"},
      {"a flood", std::vector<std::string>(3000, net::Encode(net::Digest{7, 7})), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Match match;
    match.Play(250);
    for (const std::string& bytes : c.messages) match.network.At(1).Send(0, bytes, true);
    match.Play(600);
    EXPECT_EQ(match.links[0]->Stopped(), "");
    if (*c.notice) {
      ASSERT_EQ(match.links[0]->Notices().size(), 1u);
      EXPECT_NE(match.links[0]->Notices()[0].find(c.notice), std::string::npos) << match.links[0]->Notices()[0];
      EXPECT_NE(match.links[1]->Stopped(), "") << "the dropped joiner hears no more from the host";
    } else {
      EXPECT_TRUE(match.links[0]->Notices().empty());
      EXPECT_EQ(match.matches[1].Save(), match.matches[0].Save());
    }
    EXPECT_EQ(match.syncs[0]->Next(), 600u);
    EXPECT_EQ(match.matches[2].Save(), match.matches[0].Save());
  }
}

TEST(MatchLink, ASilentJoinerIsDroppedAfterThreeSecondsAndItsSeatFliesOnWithNoKeys) {
  Match match;
  match.Play(200);
  match.hung.insert(2);
  match.network.Silence(2);
  match.Play(1000);
  ASSERT_EQ(match.links[0]->Notices().size(), 1u);
  EXPECT_EQ(match.links[0]->Notices()[0], "Second has said nothing for 3 s: its seats fly on with no keys");
  EXPECT_EQ(match.syncs[0]->Next(), 1000u);
  EXPECT_EQ(match.matches[1].Save(), match.matches[0].Save());
}

TEST(MatchLink, AMatchThatWentItsOwnWayStopsEveryPeerAtTheNextDigest) {
  Match match;
  match.Play(250);
  match.matches[2].Nudge();  // the second joiner's match is no longer the others'
  match.Play(600);
  for (int p = 0; p < Match::kPeers; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(match.links[static_cast<size_t>(p)]->Stopped(), "out of step at frame 300");
  }
}

// The whole way over ENet on this machine: a joiner of another version is refused in one line, a
// joiner of the same is taken, and host and joiner then play one match to the same end.
TEST(MatchLink, OverEnetAHostTakesAJoinerAndBothPlayTheSameMatch) {
  std::string problem;
  std::unique_ptr<net::Transport> host;
  uint16_t port = 47600;
  for (; !host && port < 47700; ++port) host = net::HostTransport(port, 3, problem);
  ASSERT_TRUE(host) << problem;
  --port;
  net::HostLobby lobby(*host, {"1.1.0", 99, 0}, {{"Host", "kestrix"}}, {}, {true, 2, 0, 0, 5});
  auto join = [&](const std::string& version, std::unique_ptr<net::Transport>& transport) {
    std::thread joining([&] { transport = net::JoinTransport({"127.0.0.1", port}, 2000, problem); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!transport && std::chrono::steady_clock::now() < until) lobby.Poll();
    joining.join();
    return std::make_unique<net::JoinLobby>(*transport, net::Hello{net::kProtocol, version, 99, {{"Guest", "biplane"}}});
  };
  auto wait = [&](net::JoinLobby& joiner) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    net::JoinLobby::State state = net::JoinLobby::State::kWaiting;
    while (state == net::JoinLobby::State::kWaiting && std::chrono::steady_clock::now() < until) {
      lobby.Poll();
      host->Next(1);
      state = joiner.Poll();
    }
    return state;
  };
  std::unique_ptr<net::Transport> old_transport, guest_transport;
  auto old = join("1.0.9", old_transport);
  ASSERT_TRUE(old_transport) << problem;
  EXPECT_EQ(wait(*old), net::JoinLobby::State::kRefused);
  EXPECT_EQ(old->Reason(), "the joiner runs version 1.0.9, the host 1.1.0");
  old_transport.reset();

  auto guest = join("1.1.0", guest_transport);
  ASSERT_TRUE(guest_transport) << problem;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (lobby.Joiners().size() < 1 && std::chrono::steady_clock::now() < until) {
    guest->Poll();  // sends its hello
    lobby.Poll();
  }
  ASSERT_EQ(lobby.Joiners().size(), 1u);
  std::map<uint8_t, net::PeerId> peers;
  const net::Lineup host_lineup = lobby.Start(peers);
  ASSERT_EQ(wait(*guest), net::JoinLobby::State::kStarted);
  EXPECT_EQ(guest->lineup().your_peer, 1);
  ASSERT_EQ(guest->lineup().seats.size(), 2u);
  EXPECT_EQ(guest->lineup().seats[1].person.name, "Guest");
  EXPECT_TRUE(guest->lineup().collisions);

  DigestMatch host_match, guest_match;
  auto make = [](int self, DigestMatch& match) {
    net::SyncOptions options;
    options.seats = 2;
    options.local = {self == 0, self == 1};
    options.input_delay = 8;
    return std::make_unique<net::FrameSync>(options, match);
  };
  auto host_sync = make(0, host_match), guest_sync = make(1, guest_match);
  net::MatchLink host_link(*host, *host_sync, {0, host_lineup, peers});
  net::MatchLink guest_link(*guest_transport, *guest_sync, {1, guest->lineup(), {{0, 0}}});
  const auto start = std::chrono::steady_clock::now();
  constexpr uint32_t kFrames = 300;
  while ((host_sync->Next() < kFrames || guest_sync->Next() < kFrames) &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    const auto now = static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    for (int p = 0; p < 2; ++p) {
      net::FrameSync& sync = p == 0 ? *host_sync : *guest_sync;
      net::MatchLink& link = p == 0 ? host_link : guest_link;
      DigestMatch& match = p == 0 ? host_match : guest_match;
      const uint32_t next = sync.Next();
      if (next < kFrames) sync.SetLocal(static_cast<uint8_t>(p), {Held(static_cast<size_t>(p), next + 8)});
      if (sync.Advance(next < kFrames ? 1 : 0) == 1) link.Digest(sync.Next(), match.digest());
      link.Exchange(now);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(host_link.Stopped(), "");
  EXPECT_EQ(guest_link.Stopped(), "");
  EXPECT_EQ(host_sync->Next(), kFrames);
  EXPECT_EQ(guest_sync->Next(), kFrames);
  EXPECT_EQ(guest_match.Save(), host_match.Save());
}

}  // namespace
