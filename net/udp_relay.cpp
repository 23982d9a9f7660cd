// udp_relay.cpp: see udp_relay.h.
#include "net/udp_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <queue>
#include <random>
#include <thread>
#include <vector>

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

// Returns a bound, non-blocking UDP socket, or -1 on any failure. Port 0 lets the system choose a
// free port; each new peer's socket toward the host is opened that way.
int OpenSocket(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const sockaddr_in address = Loopback(port);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A datagram waiting in the relay until its delayed moment comes.
struct Pending {
  Clock::time_point due;
  uint64_t order;  // datagrams due at the same moment keep the order they came in
  int fd;          // the socket to send from
  sockaddr_in to;
  std::string bytes;
  // Earliest due first; among equal due times, the lower arrival number first. With std::greater
  // this makes pending_ a min-heap.
  bool operator>(const Pending& other) const { return due != other.due ? due > other.due : order > other.order; }
};

class Relay final : public UdpRelay {
 public:
  Relay(int listen_fd, uint16_t host_port, const RelayConditions& conditions)
      : listen_fd_(listen_fd), host_(Loopback(host_port)), conditions_(conditions), random_(conditions.seed) {
    thread_ = std::thread([this] { Run(); });
  }
  ~Relay() override {
    // The thread stops before any socket is closed, so Run never polls or sends on a closed
    // descriptor.
    stop_ = true;
    thread_.join();
    close(listen_fd_);
    for (const auto& [key, peer] : peers_) close(peer.fd);
  }
  uint64_t Passed() const override { return passed_; }
  uint64_t Dropped() const override { return dropped_; }

 private:
  struct Peer {
    sockaddr_in address;  // where the peer sends from
    int fd;               // the relay's socket toward the host for this peer
  };

  // The address takes the bits above 16 and the port the low 16, so two distinct address and port
  // pairs never share a key.
  static uint64_t KeyOf(const sockaddr_in& a) { return (uint64_t{a.sin_addr.s_addr} << 16) | a.sin_port; }

  // The loss draw comes first, so a dropped datagram uses one random number and a passed one uses
  // two (with jitter). Example: delay 20 and jitter 30 draw from -30 to 30; a draw of -25 gives
  // -5, which is clamped to 0, so the datagram goes out on the next drain.
  void Queue(int fd, const sockaddr_in& to, std::string bytes) {
    if (std::uniform_real_distribution<double>(0.0, 1.0)(random_) < conditions_.loss) {
      ++dropped_;
      return;
    }
    int64_t delay = conditions_.delay_ms;
    if (conditions_.jitter_ms > 0) {
      delay += std::uniform_int_distribution<int64_t>(-static_cast<int64_t>(conditions_.jitter_ms), conditions_.jitter_ms)(random_);
    }
    if (delay < 0) delay = 0;
    pending_.push({Clock::now() + std::chrono::milliseconds(delay), order_++, fd, to, std::move(bytes)});
  }

  // The descriptor list is rebuilt on each pass because peers_ grows as new senders appear.
  // keys[0] is a placeholder that keeps keys aligned with fds, where index 0 is the listening
  // socket.
  void Run() {
    std::vector<char> buffer(65536);
    while (!stop_) {
      std::vector<pollfd> fds{{listen_fd_, POLLIN, 0}};
      std::vector<uint64_t> keys{0};
      for (const auto& [key, peer] : peers_) {
        fds.push_back({peer.fd, POLLIN, 0});
        keys.push_back(key);
      }
      // poll waits at most 5 ms, and less when a datagram falls due sooner. This keeps both the
      // stop check and the delivery times within about 5 ms.
      int wait = 5;
      if (!pending_.empty()) {
        const auto until = std::chrono::duration_cast<std::chrono::milliseconds>(pending_.top().due - Clock::now()).count();
        wait = static_cast<int>(std::clamp<int64_t>(until, 0, 5));
      }
      poll(fds.data(), fds.size(), wait);
      for (size_t i = 0; i < fds.size(); ++i) {
        if ((fds[i].revents & POLLIN) == 0) continue;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        // One datagram is read per ready socket per pass. The 64 KiB buffer holds any UDP payload.
        const ssize_t got = recvfrom(fds[i].fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0) continue;
        std::string bytes(buffer.data(), static_cast<size_t>(got));
        if (i == 0) {
          // From a peer: toward the host, through that peer's own socket.
          const uint64_t key = KeyOf(from);
          auto found = peers_.find(key);
          if (found == peers_.end()) {
            const int fd = OpenSocket(0);
            // If no socket can be opened for a new sender, its datagram is discarded without being
            // counted as dropped.
            if (fd < 0) continue;
            found = peers_.emplace(key, Peer{from, fd}).first;
          }
          Queue(found->second.fd, host_, std::move(bytes));
        } else {
          // From the host: back to the peer whose socket it came to.
          Queue(listen_fd_, peers_.at(keys[i]).address, std::move(bytes));
        }
      }
      // Everything whose time has come is sent in heap order. Jitter can still reorder datagrams
      // whose due times differ.
      while (!pending_.empty() && pending_.top().due <= Clock::now()) {
        const Pending& next = pending_.top();
        sendto(next.fd, next.bytes.data(), next.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&next.to), sizeof next.to);
        ++passed_;
        pending_.pop();
      }
    }
  }

  int listen_fd_;
  sockaddr_in host_;
  RelayConditions conditions_;
  std::mt19937 random_;
  std::map<uint64_t, Peer> peers_;
  std::priority_queue<Pending, std::vector<Pending>, std::greater<>> pending_;
  uint64_t order_ = 0;
  // These counters are atomic because Passed and Dropped are read from other threads while Run
  // updates them.
  std::atomic<uint64_t> passed_{0}, dropped_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

std::unique_ptr<UdpRelay> UdpRelay::Start(uint16_t listen_port, uint16_t host_port, const RelayConditions& conditions,
                                          std::string& problem) {
  const int fd = OpenSocket(listen_port);
  if (fd < 0) {
    problem = "the relay cannot listen on port " + std::to_string(listen_port);
    return nullptr;
  }
  return std::make_unique<Relay>(fd, host_port, conditions);
}

}  // namespace net
