// udp_relay_main.cpp: bench_udp_relay LISTEN_PORT HOST_PORT DELAY_MS JITTER_MS LOSS [SEED]: a relay
// on this machine that delays, jitters and drops the datagrams between a network game's host and
// the peers that join it through LISTEN_PORT, until it is stopped; for bench_net_match.sh.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "net/udp_relay.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void Stop(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fputs("usage: bench_udp_relay LISTEN_PORT HOST_PORT DELAY_MS JITTER_MS LOSS [SEED]\n", stderr);
    return 2;
  }
  net::RelayConditions conditions;
  conditions.delay_ms = static_cast<uint32_t>(std::atoi(argv[3]));
  conditions.jitter_ms = static_cast<uint32_t>(std::atoi(argv[4]));
  conditions.loss = std::atof(argv[5]);
  if (argc > 6) conditions.seed = static_cast<uint32_t>(std::atoi(argv[6]));
  std::string problem;
  const auto relay = net::UdpRelay::Start(static_cast<uint16_t>(std::atoi(argv[1])), static_cast<uint16_t>(std::atoi(argv[2])),
                                          conditions, problem);
  if (!relay) {
    std::fprintf(stderr, "bench_udp_relay: %s\n", problem.c_str());
    return 1;
  }
  std::signal(SIGTERM, Stop);
  std::signal(SIGINT, Stop);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::printf("relay %s: %llu datagrams passed, %llu dropped\n", argv[1], static_cast<unsigned long long>(relay->Passed()),
              static_cast<unsigned long long>(relay->Dropped()));
  return 0;
}
