// lobby.cpp: see lobby.h.
#include "net/lobby.h"

#include <cstdio>

namespace net {

std::string AdmissionProblem(const Hello& hello, const HostFacts& host) {
  if (hello.protocol != kProtocol) {
    return "the joiner speaks network protocol " + std::to_string(hello.protocol) + ", the host " +
           std::to_string(kProtocol);
  }
  if (hello.program_version != host.program_version) {
    return "the joiner runs version " + hello.program_version + ", the host " + host.program_version;
  }
  if (hello.content_digest != host.content_digest) {
    char digests[64];
    std::snprintf(digests, sizeof digests, "%016llx, the host's %016llx", static_cast<unsigned long long>(hello.content_digest),
                  static_cast<unsigned long long>(host.content_digest));
    return std::string("the joiner's models and descriptions differ from the host's (content ") + digests + ")";
  }
  const size_t left = kMaxSeats > host.seats_taken ? kMaxSeats - host.seats_taken : 0;
  if (hello.people.size() > left) {
    const size_t people = hello.people.size();
    return "the joiner brings " + std::to_string(people) + (people == 1 ? " person" : " people") + ", and " +
           std::to_string(left) + (left == 1 ? " seat is" : " seats are") + " left";
  }
  return {};
}

Lineup MakeLineup(const Rules& rules, const std::vector<Person>& host_people,
                  const std::vector<std::vector<Person>>& joiners, const std::vector<Person>& host_bots) {
  Lineup lineup;
  lineup.collisions = rules.collisions;
  lineup.graphics = rules.graphics;
  lineup.time_limit = rules.time_limit;
  lineup.frag_limit = rules.frag_limit;
  lineup.seed = rules.seed;
  auto add = [&lineup](uint8_t peer, bool bot, const Person& person) {
    if (lineup.seats.size() < kMaxSeats) lineup.seats.push_back({peer, bot, person});
  };
  for (const Person& p : host_people) add(0, false, p);
  for (size_t j = 0; j < joiners.size() && j < 3; ++j) {
    for (const Person& p : joiners[j]) add(static_cast<uint8_t>(j + 1), false, p);
  }
  for (const Person& b : host_bots) add(0, true, b);
  return lineup;
}

std::vector<uint8_t> SeatsOf(const Lineup& lineup, uint8_t peer) {
  std::vector<uint8_t> seats;
  for (size_t s = 0; s < lineup.seats.size(); ++s) {
    if (lineup.seats[s].peer == peer) seats.push_back(static_cast<uint8_t>(s));
  }
  return seats;
}

}  // namespace net
