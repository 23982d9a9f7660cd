// lobby.cpp: see lobby.h.
#include "net/lobby.h"

#include "game/recording.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <utility>

namespace net {

// Keeps only `.3ds` and `.ini` regular files directly in `mesh/` (no subfolders). The loop
// condition stops at the first iteration error, so a missing folder yields no files and the bare
// FNV-1a start value.
uint64_t ContentFolderDigest(const std::string& content_folder) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(fs::path(content_folder) / "mesh", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string ext = it->path().extension().string();
    if ((ext == ".3ds" || ext == ".ini") && it->is_regular_file(ec)) files.push_back(it->path());
  }
  // Directory iteration order is unspecified, so the paths are sorted to make every peer chain the
  // same files in the same order.
  std::sort(files.begin(), files.end());
  uint64_t digest = recording::Fnv1a(nullptr, 0);
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    // Each file's name is chained in before its bytes, so renaming a file changes the digest even
    // when its contents stay the same.
    digest = recording::Fnv1a(name.data(), name.size(), digest);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    digest = recording::Fnv1a(bytes.data(), bytes.size(), digest);
  }
  return digest;
}

// The checks run in order (protocol, version, content, seats), and only the first difference found
// is reported.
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
  // If `seats_taken` ever exceeds `kMaxSeats`, `left` is clamped to 0 rather than wrapping the
  // unsigned subtraction. The joiner's bots count against the seats left just as its people do.
  const size_t left = kMaxSeats > host.seats_taken ? kMaxSeats - host.seats_taken : 0;
  if (hello.people.size() + hello.bots.size() > left) {
    const size_t people = hello.people.size() + hello.bots.size();
    return "the joiner brings " + std::to_string(people) + (people == 1 ? " person" : " people") + ", and " +
           std::to_string(left) + (left == 1 ? " seat is" : " seats are") + " left";
  }
  return {};
}

// Seats are appended in a fixed order (host people, joiner people, host bots, joiner bots), and
// `add` ignores anything once `kMaxSeats` is reached. That is why bots are the first to fall out.
// Only the first three joiners are used, as peers 1 to 3.
Lineup MakeLineup(const Rules& rules, const std::vector<Person>& host_people,
                  const std::vector<std::vector<Person>>& joiners, const std::vector<Person>& host_bots,
                  const std::vector<std::vector<Person>>& joiner_bots) {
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
  for (size_t j = 0; j < joiner_bots.size() && j < 3; ++j) {
    for (const Person& b : joiner_bots[j]) add(static_cast<uint8_t>(j + 1), true, b);
  }
  return lineup;
}

// Only the two largest half-trips count. Example: trips 40, 60 and 25 ms with slack 5 give halves
// 20, 30 and 13, so way = 5+30+20 = 55 and frames = (55+9)/10+1 = 7, capped at `kMaxInputDelay`.
// With no trips and no slack the result is 1.
uint8_t InputDelayFor(const std::vector<uint32_t>& round_trips_ms, uint32_t slack_ms) {
  std::vector<uint64_t> halves;
  for (const uint32_t rtt : round_trips_ms) halves.push_back((static_cast<uint64_t>(rtt) + 1) / 2);
  std::sort(halves.begin(), halves.end(), std::greater<>());
  uint64_t way = slack_ms;
  for (size_t i = 0; i < halves.size() && i < 2; ++i) way += halves[i];
  const uint64_t frames = (way + 9) / 10 + 1;
  return static_cast<uint8_t>(std::min<uint64_t>(frames, kMaxInputDelay));
}

// Seat indices come back in lineup order.
std::vector<uint8_t> SeatsOf(const Lineup& lineup, uint8_t peer) {
  std::vector<uint8_t> seats;
  for (size_t s = 0; s < lineup.seats.size(); ++s) {
    if (lineup.seats[s].peer == peer) seats.push_back(static_cast<uint8_t>(s));
  }
  return seats;
}

}  // namespace net

namespace net {

HostLobby::HostLobby(Transport& transport, const HostFacts& facts, std::vector<Person> people, std::vector<Person> bots,
                     const Rules& rules)
    : transport_(transport), facts_(facts), people_(std::move(people)), bots_(std::move(bots)), rules_(rules) {}

// The new values only affect later admission counts in `Poll` and the lineup built by `Start`.
void HostLobby::SetHost(std::vector<Person> people, std::vector<Person> bots, const Rules& rules) {
  people_ = std::move(people);
  bots_ = std::move(bots);
  rules_ = rules;
}

// Drains every pending event without waiting. `joined` tells whether the event's peer is already
// an accepted joiner.
void HostLobby::Poll() {
  while (auto event = transport_.Next(0)) {
    auto joined = std::find_if(joiners_.begin(), joiners_.end(), [&](const Joiner& j) { return j.id == event->peer; });
    // A peer that leaves before it was taken produces no notice. A taken joiner is removed and
    // named by its first person.
    if (event->kind == TransportEvent::Kind::kLeft) {
      if (joined != joiners_.end()) {
        notices_.push_back((joined->people.empty() ? std::string("a joiner") : joined->people[0].name) + " left");
        joiners_.erase(joined);
      }
      continue;
    }
    if (event->kind != TransportEvent::Kind::kMessage) continue;
    Message message;
    std::string problem;
    const bool decoded = Decode(event->bytes, message, problem);
    const Hello* hello = decoded ? std::get_if<Hello>(&message) : nullptr;
    // A malformed message, any non-hello message, or a second hello from a peer already taken
    // drops that peer.
    if (!hello || joined != joiners_.end()) {
      notices_.push_back("a joiner is dropped: " + (decoded ? std::string("it said something out of turn") : problem));
      if (joined != joiners_.end()) joiners_.erase(joined);
      transport_.Drop(event->peer);
      continue;
    }
    HostFacts facts = facts_;
    // Counts the host's people and every taken joiner's people and bots, but not the host's bots.
    facts.seats_taken = people_.size();
    for (const Joiner& j : joiners_) facts.seats_taken += j.people.size() + j.bots.size();
    const std::string refusal = AdmissionProblem(*hello, facts);
    if (!refusal.empty()) {
      // A refused joiner is named by its first person, or by its first bot when it brings no
      // people.
      const std::vector<Person>& seats = hello->people.empty() ? hello->bots : hello->people;
      notices_.push_back(seats.front().name + " is refused: " + refusal);
      // The refusal is sent reliably. The peer is not dropped here and is not added to `joiners_`.
      transport_.Send(event->peer, Encode(Refuse{refusal}), true);
      continue;
    }
    joiners_.push_back({event->peer, hello->people, hello->bots});
  }
}

// `peers` is cleared and refilled with joiner numbers 1 to 3 in the order they joined.
Lineup HostLobby::Start(std::map<uint8_t, PeerId>& peers) {
  std::vector<std::vector<Person>> joiner_people, joiner_bots;
  for (const Joiner& j : joiners_) {
    joiner_people.push_back(j.people);
    joiner_bots.push_back(j.bots);
  }
  Lineup lineup = MakeLineup(rules_, people_, joiner_people, bots_, joiner_bots);
  lineup.input_delay = rules_.input_delay;
  if (lineup.input_delay == 0) {
    std::vector<uint32_t> round_trips;
    for (const Joiner& j : joiners_) round_trips.push_back(transport_.RoundTripMs(j.id));
    lineup.input_delay = InputDelayFor(round_trips, rules_.send_slack_ms);
  }
  // The clamp keeps an explicit rule delay within 1 to `kMaxInputDelay`, as well as a measured
  // one.
  lineup.input_delay = std::clamp<uint8_t>(lineup.input_delay, 1, kMaxInputDelay);
  peers.clear();
  for (size_t j = 0; j < joiners_.size() && j < 3; ++j) {
    const auto number = static_cast<uint8_t>(j + 1);
    peers[number] = joiners_[j].id;
    // Each joiner receives its own copy, which differs from the others only in `your_peer`.
    Lineup theirs = lineup;
    theirs.your_peer = number;
    transport_.Send(joiners_[j].id, Encode(theirs), true);
  }
  lineup.your_peer = 0;
  return lineup;
}

// The hello goes reliably to peer 0, the host, as soon as the lobby is built.
JoinLobby::JoinLobby(Transport& transport, const Hello& hello) : transport_(transport) {
  transport_.Send(0, Encode(hello), true);
}

// Reads events only while still waiting, so once started, refused or gone, each later call returns
// the same state and leaves the transport untouched.
JoinLobby::State JoinLobby::Poll() {
  while (state_ == State::kWaiting) {
    auto event = transport_.Next(0);
    if (!event) break;
    // A left event ends the wait whichever peer it names, because it is checked before the peer-0
    // filter.
    if (event->kind == TransportEvent::Kind::kLeft) {
      state_ = State::kGone;
      reason_ = "the host closed the connection";
      break;
    }
    if (event->kind != TransportEvent::Kind::kMessage || event->peer != 0) continue;
    Message message;
    std::string problem;
    if (!Decode(event->bytes, message, problem)) {
      state_ = State::kGone;
      reason_ = "the host sent a malformed message (" + problem + ")";
    } else if (const auto* lineup = std::get_if<Lineup>(&message)) {
      lineup_ = *lineup;
      state_ = State::kStarted;
    } else if (const auto* refuse = std::get_if<Refuse>(&message)) {
      reason_ = refuse->reason;
      state_ = State::kRefused;
    }
  }
  return state_;
}

}  // namespace net
