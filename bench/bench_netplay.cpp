// bench_netplay.cpp: four peers of a network match (a host and three joiners, a seat each) over ENet
// on this machine, each joiner behind a relay that delays, jitters and drops (bench's defaults: 50 ms
// each way, 10 ms of jitter, 2 % loss), at 100 frames a second of wall time, for SECONDS. The match
// is a stand-in whose state is a digest of every frame's controls, so what is measured is the
// traffic and the keeping in step, not the game. Prints, for each peer, what it sent a second, and
// whether all ended in the same state.
//
//   build/bench/bench_netplay [SECONDS] [INPUT_DELAY_FRAMES] [SEND_EVERY_FRAMES]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/enet_transport.h"
#include "net/frame_sync.h"
#include "net/lobby.h"
#include "net/match_link.h"
#include "net/udp_relay.h"
#include "tests/support/digest_match.h"

namespace {

uint32_t Millis(std::chrono::steady_clock::time_point start) {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  const uint32_t delay_frames = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[2])) : 14;
  const uint32_t send_every = argc > 3 ? static_cast<uint32_t>(std::atoi(argv[3])) : 1;
  constexpr int kPeers = 4;
  std::string problem;
  std::unique_ptr<net::Transport> host;
  uint16_t port = 47700;
  for (; !host && port < 47800; ++port) host = net::HostTransport(port, 3, problem);
  if (!host) return std::fprintf(stderr, "%s\n", problem.c_str()), 1;
  --port;
  std::vector<std::unique_ptr<net::UdpRelay>> relays;
  std::vector<std::unique_ptr<net::Transport>> joiners;
  net::HostLobby lobby(*host, {"bench", 1, 0}, {{"Host", "k"}}, {}, {});
  for (int j = 0; j < kPeers - 1; ++j) {
    uint16_t relay_port = static_cast<uint16_t>(47800 + 10 * j);
    std::unique_ptr<net::UdpRelay> relay;
    for (; !relay && relay_port < 47800 + 10 * j + 10; ++relay_port) {
      relay = net::UdpRelay::Start(relay_port, port, {50, 10, 0.02, static_cast<uint32_t>(j + 1)}, problem);
    }
    if (!relay) return std::fprintf(stderr, "%s\n", problem.c_str()), 1;
    std::unique_ptr<net::Transport> joiner;
    std::thread joining([&] { joiner = net::JoinTransport({"127.0.0.1", static_cast<uint16_t>(relay_port - 1)}, 3000, problem); });
    while (!joiner) {
      lobby.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (joining.joinable() && joiner) break;
    }
    joining.join();
    if (!joiner) return std::fprintf(stderr, "%s\n", problem.c_str()), 1;
    relays.push_back(std::move(relay));
    joiners.push_back(std::move(joiner));
  }
  std::vector<std::unique_ptr<net::JoinLobby>> waiting;
  for (int j = 0; j < kPeers - 1; ++j) {
    waiting.push_back(std::make_unique<net::JoinLobby>(*joiners[static_cast<size_t>(j)],
                                                       net::Hello{net::kProtocol, "bench", 1, {{"J" + std::to_string(j), "k"}}}));
  }
  const auto lobby_start = std::chrono::steady_clock::now();
  while (lobby.Joiners().size() < kPeers - 1 && Millis(lobby_start) < 5000) {
    for (auto& w : waiting) w->Poll();
    lobby.Poll();
  }
  std::map<uint8_t, net::PeerId> peers;
  const net::Lineup lineup = lobby.Start(peers);
  std::vector<net::Lineup> lineups{lineup};
  for (auto& w : waiting) {
    while (w->Poll() == net::JoinLobby::State::kWaiting && Millis(lobby_start) < 8000) lobby.Poll();
    lineups.push_back(w->lineup());
  }

  std::vector<DigestMatch> matches(kPeers);
  std::vector<std::unique_ptr<net::FrameSync>> syncs;
  std::vector<std::unique_ptr<net::MatchLink>> links;
  // Index p is the host and then the joiners as they were made; their peer numbers follow the
  // order their hellos reached the host, and each steers the seats its lineup gives it.
  std::vector<uint8_t> seat_of(kPeers);
  for (int p = 0; p < kPeers; ++p) {
    const net::Lineup& own = lineups[static_cast<size_t>(p)];
    const std::vector<uint8_t> seats = net::SeatsOf(own, own.your_peer);
    if (seats.size() != 1) return std::fprintf(stderr, "peer %d has %zu seats\n", p, seats.size()), 1;
    seat_of[static_cast<size_t>(p)] = seats[0];
    net::SyncOptions options;
    options.seats = kPeers;
    options.local.assign(kPeers, false);
    options.local[seats[0]] = true;
    options.input_delay = delay_frames;
    syncs.push_back(std::make_unique<net::FrameSync>(options, matches[static_cast<size_t>(p)]));
    net::Transport& transport = p == 0 ? *host : *joiners[static_cast<size_t>(p - 1)];
    net::LinkOptions link{own.your_peer, own, p == 0 ? peers : std::map<uint8_t, net::PeerId>{{0, 0}}};
    link.send_every = send_every;
    links.push_back(std::make_unique<net::MatchLink>(transport, *syncs.back(), link));
  }
  std::vector<uint64_t> sent_before;
  sent_before.push_back(host->BytesSent());
  for (auto& j : joiners) sent_before.push_back(j->BytesSent());

  const auto start = std::chrono::steady_clock::now();
  const uint32_t frames = static_cast<uint32_t>(seconds) * 100;
  uint64_t stalls = 0;
  std::vector<uint32_t> last_exchange(kPeers, UINT32_MAX);
  while (Millis(start) < static_cast<uint32_t>(seconds) * 1000 + 5000) {
    const uint32_t now = Millis(start);
    const uint32_t due = std::min(frames, now / 10);
    bool done = true;
    for (int p = 0; p < kPeers; ++p) {
      net::FrameSync& sync = *syncs[static_cast<size_t>(p)];
      if (sync.Next() < due) {
        const uint8_t seat = seat_of[static_cast<size_t>(p)];
        const auto held = static_cast<uint16_t>(((sync.Next() / (7 + 3 * static_cast<uint32_t>(seat))) * 13) & 0x3FF);
        sync.SetLocal(seat, {held});
        if (sync.Advance(1) == 1) {
          links[static_cast<size_t>(p)]->Digest(sync.Next(), matches[static_cast<size_t>(p)].digest());
        } else {
          ++stalls;
        }
      }
      // Once a frame's time, as a game sends once a frame.
      if (now / 10 != last_exchange[static_cast<size_t>(p)]) {
        last_exchange[static_cast<size_t>(p)] = now / 10;
        links[static_cast<size_t>(p)]->Exchange(now);
      }
      if (sync.Next() < frames) done = false;
    }
    if (done) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double wall = Millis(start) / 1000.0;
  std::printf("%d peers, %u frames of input delay, controls sent every %u frames, 50 ms each way, 10 ms jitter, 2 %% loss, %.1f s\n",
              kPeers, delay_frames, send_every, wall);
  bool same = true;
  for (int p = 0; p < kPeers; ++p) {
    net::Transport& transport = p == 0 ? *host : *joiners[static_cast<size_t>(p - 1)];
    const double sent = static_cast<double>(transport.BytesSent() - sent_before[static_cast<size_t>(p)]);
    std::printf("peer %d: %u frames, sent %.2f KB/s, stopped: \"%s\"\n", p, syncs[static_cast<size_t>(p)]->Next(),
                sent / 1000.0 / wall, links[static_cast<size_t>(p)]->Stopped().c_str());
    same = same && matches[static_cast<size_t>(p)].Save() == matches[0].Save();
  }
  std::printf("turns a peer had a frame due and not every seat's controls for it: %llu; every peer in the same state: %s\n",
              static_cast<unsigned long long>(stalls), same ? "yes" : "NO");
  return same ? 0 : 1;
}
