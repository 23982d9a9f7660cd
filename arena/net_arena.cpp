// net_arena.cpp: see net_arena.h.
#include "arena/net_arena.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "arena/arena_core.h"
#include "arena/match_world.h"
#include "game/globals.h"
#include "game/recording.h"
#include "game/replay.h"
#include "game/world.h"
#include "net/address.h"
#include "net/enet_transport.h"
#include "net/lobby.h"
#include "net/world_match.h"

namespace {

namespace fs = std::filesystem;

// How long a joiner waits for the host to answer at all, and how long a peer at the end of its
// match keeps answering the others before it goes.
constexpr uint32_t kConnectMs = 5000;
constexpr uint32_t kSettleMs = 5000;

// Milliseconds on the steady clock since the first call, which fixes `start`; the lobby deadlines,
// the pacing and the wall time all read it.
uint32_t NowMs() {
  static const auto start = std::chrono::steady_clock::now();
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// A short sleep between polls, so the waiting loops do not spin the processor.
void Nap() { std::this_thread::sleep_for(std::chrono::microseconds(200)); }

// These are the world's own settings: no human players and one bot per plug-in file brought to
// this machine, with the rules from the options, in CRLF-ended lines.
std::string SettingsText(const NetArenaOptions& o) {
  std::ostringstream ini;
  ini << "[Settings]\r\nPlayers=0\r\nBots=" << o.bot_files.size() << "\r\nCollisions=" << (o.collisions ? 1 : 0)
      << "\r\nGraph=" << o.graphics << "\r\nTimeLimit=" << o.time_limit << "\r\nFragLimit=" << o.frag_limit
      << "\r\n";
  return ini.str();
}

// One line per seat; peer 0 is printed as the host, any other peer by its joiner number.
void PrintLineup(std::FILE* out, const net::Lineup& lineup) {
  std::fprintf(out, "Lineup (input delay %u frames):\n", lineup.input_delay);
  for (size_t s = 0; s < lineup.seats.size(); ++s) {
    const net::LineupSeat& seat = lineup.seats[s];
    std::fprintf(out, "  seat %zu: %s (%s), %s of %s\n", s, seat.person.name.c_str(), seat.person.model.c_str(),
                 seat.bot ? "bot" : "person", seat.peer == 0 ? "the host" : ("joiner " + std::to_string(seat.peer)).c_str());
  }
}

// The result as the match left it: the same lines on every peer.
void PrintResult(std::FILE* out, const net::Lineup& lineup, uint32_t frames) {
  TMatch& m = World->Match;
  // Ranking first fills RankSeat with places, and seats is capped by the lineup's size too, so
  // every index into lineup.seats stays in range.
  m.RankSeats();
  const int32_t seats = std::min<int32_t>(m.LastSeat + 1, static_cast<int32_t>(lineup.seats.size()));
  int32_t best = 0;
  for (int32_t s = 0; s < seats; ++s) best = std::max(best, m.Seats[static_cast<size_t>(s)]->Rec.Frags);
  // A seat at or over the frag limit means the match ended by frags, otherwise by time; a frame is
  // 10 ms, so 6000 frames print as 60.0 s.
  const char* end = best >= m.MatchFragLimit ? "the frag limit" : "the time limit";
  std::fprintf(out, "Result (seed %u): ended by %s after %u frames (%.1f s of game time)\n", lineup.seed, end, frames,
               frames / 100.0);
  for (int32_t place = 0; place < seats; ++place) {
    const int32_t s = m.RankSeat[static_cast<size_t>(place)];
    if (s < 0 || s >= seats) continue;
    const TPlayerRecord& r = m.Seats[static_cast<size_t>(s)]->Rec;
    std::fprintf(out, "Result %d. seat %d %-24s frags %d\n", place + 1, s,
                 lineup.seats[static_cast<size_t>(s)].person.name.c_str(), r.Frags);
  }
}

int Fail(const std::string& line) {
  std::fprintf(stderr, "kestrix-arena: %s\n", line.c_str());
  return 1;
}

}  // namespace

int PlayNetArenaMatch(const NetArenaOptions& o, std::FILE* out) {
  // The host may bring one seat more than a joiner; an empty --bot list is refused as well.
  if (o.bot_files.empty() || o.bot_files.size() > net::kMaxPeopleAtAMachine + (o.host ? 1 : 0)) {
    return Fail(o.host ? "the host brings one to four --bot seats" : "a joiner brings one to three --bot seats");
  }
  for (const std::string& file : o.bot_files) {
    if (!fs::is_regular_file(file)) return Fail("no plug-in file " + file);
  }
  std::string problem;
  std::unique_ptr<net::Transport> transport;
  if (o.host) {
    transport = net::HostTransport(o.port, o.peers, problem);
  } else {
    // A joiner parses the address first, then waits up to kConnectMs for the host to answer.
    const std::optional<net::HostAddress> address = net::ParseHostAddress(o.address, problem);
    if (!address) return Fail(problem);
    transport = net::JoinTransport(*address, kConnectMs, problem);
  }
  if (!transport) return Fail(problem);

  // Declared before the world, so that they go after it has let go of the libraries.
  PlugInCopies copies;
  PlugInLibraries libraries;
  MatchWorld world;
  if (!world.Open(SettingsText(o), o.base_dir, 320, 240, false)) return Fail(world.error);
  World->LoadRocket();
  // Ten-millisecond steps, the game's frame, so the step has settled before the match as it has
  // when a player starts one from the menu.
  world.SettleClock(10.0);
  std::vector<std::string> files;
  std::vector<std::string> absolute;
  // The plug-ins are copied from their absolute paths, and the world loads the copies named in
  // `files`.
  for (const std::string& file : o.bot_files) absolute.push_back(fs::absolute(file).string());
  if (!copies.Files(absolute, 0, true, files, problem)) return Fail(problem);
  World->Bots.Files = files;
  World->Bots.CallLimitMs = o.call_limit_ms;
  // The plug-ins name their bots as they load: a first load tells the names the lineup gives.
  HumanCount = 0;
  BotCount = static_cast<int32_t>(o.bot_files.size());
  World->NewMatch();
  // A library count short of the files means some plug-in was refused at load.
  if (World->Bots.Libraries.size() != files.size() || BotCount == 0) {
    return Fail("a plug-in was not accepted (it must export GetBotInfo, RegisterDLL and ProcessAI as functions)");
  }
  std::vector<net::Person> bots;
  for (size_t k = 0; k < o.bot_files.size(); ++k) {
    // Names come from the first load, cut to the lineup's byte limit, with a numbered fallback
    // when a plug-in gives none.
    std::string name = BotNames[k].substr(0, net::kMaxNameBytes);
    if (name.empty()) name = "bot " + std::to_string(k + 1);
    bots.push_back({name, World->ModelNames[k]});
  }
  // The data folder's digest goes into the host's lobby and the joiner's hello beside the program
  // version.
  const uint64_t content = net::ContentFolderDigest(o.base_dir);

  net::Lineup lineup;
  std::map<uint8_t, net::PeerId> peers;
  // One deadline serves both sides: the host's wait for its joiners and the joiner's wait for the
  // start.
  const uint32_t deadline = NowMs() + o.wait_seconds * 1000;
  if (o.host) {
    net::Rules rules;
    rules.collisions = o.collisions;
    rules.graphics = static_cast<uint8_t>(o.graphics);
    rules.time_limit = o.time_limit;
    rules.frag_limit = o.frag_limit;
    rules.seed = o.seed;
    rules.input_delay = o.input_delay;
    rules.send_slack_ms = o.send_interval_ms;
    net::HostLobby lobby(*transport, {o.program_version, content, 0}, {}, bots, rules);
    std::fprintf(out, "Waiting for %d joiner(s)\n", o.peers);
    std::fflush(out);
    // These count the notices and joiners already printed, so each is printed once however many
    // polls it takes.
    size_t said = 0, joined = 0;
    while (lobby.Joiners().size() < static_cast<size_t>(o.peers)) {
      lobby.Poll();
      for (; said < lobby.Notices().size(); ++said) std::fprintf(out, "%s\n", lobby.Notices()[said].c_str());
      for (; joined < lobby.Joiners().size(); ++joined) {
        const net::HostLobby::Joiner& j = lobby.Joiners()[joined];
        const std::vector<net::Person>& seats = j.people.empty() ? j.bots : j.people;
        std::fprintf(out, "%s joined\n", seats.empty() ? "a joiner" : seats.front().name.c_str());
      }
      std::fflush(out);
      // If the joiner list shrinks, the count is pulled back so a later joiner is still printed.
      joined = std::min(joined, lobby.Joiners().size());
      if (NowMs() > deadline) {
        return Fail(std::to_string(lobby.Joiners().size()) + " of " + std::to_string(o.peers) + " joiners came within " +
                    std::to_string(o.wait_seconds) + " s");
      }
      Nap();
    }
    // Start fills `peers` for the match; a joiner knows only the host, which it puts as peer 0
    // below.
    lineup = lobby.Start(peers);
  } else {
    net::Hello hello;
    hello.program_version = o.program_version;
    hello.content_digest = content;
    hello.bots = bots;
    net::JoinLobby lobby(*transport, hello);
    std::fprintf(out, "Waiting for the host to start the match\n");
    std::fflush(out);
    for (;;) {
      const net::JoinLobby::State state = lobby.Poll();
      if (state == net::JoinLobby::State::kStarted) break;
      if (state == net::JoinLobby::State::kRefused) return Fail("the host refuses: " + lobby.Reason());
      if (state == net::JoinLobby::State::kGone) return Fail("the host went away before the match");
      if (NowMs() > deadline) return Fail("the host did not start within " + std::to_string(o.wait_seconds) + " s");
      Nap();
    }
    lineup = lobby.lineup();
    peers[0] = 0;
  }
  PrintLineup(out, lineup);
  std::fflush(out);

  net::NetMatchOptions options;
  options.lineup = lineup;
  options.peers = peers;
  options.silence_ms = o.silence_ms;
  options.send_interval_ms = o.send_interval_ms;
  // Each match frame the NetMatch runs steps the world by 10 ms of clock.
  net::NetMatch match(*transport, *World, options, [&world] { world.Frame(10.0); });
  std::string why;
  const bool started = match.Start(o.program_version, why);
  // The handles are gathered before the failure return, so `libraries`, which outlives the world,
  // has them on every exit from here.
  for (const auto& bot : World->Bots.Libraries) libraries.handles.push_back(bot->LibraryHandle);
  if (!started) {
    match.Leave();
    return Fail(why);
  }

  recording::Recording rec;
  recording::FrameLog frames;
  if (!o.record_dir.empty()) {
    rec.header = replay::HeaderOfMatch(*World, o.program_version);
    // Each frame the match plays is appended to the log; the hook is cleared before the log and
    // the world go out of scope.
    World->OnMatchFrame = [&frames](const recording::Frame& f) { frames.Add(f); };
  }
  const uint32_t began = NowMs();
  size_t said = 0;
  std::string failure;
  while (!match.Ended() && match.Stopped().empty()) {
    // Unpaced, up to 64 frames a call; paced, only the frames the clock is owed, at most 16: 250
    // ms in with 20 run owes 5, and none while ahead.
    uint32_t most = 64;
    if (o.paced) {
      const uint32_t due = (NowMs() - began) / 10;
      most = due > match.FramesRun() ? std::min<uint32_t>(due - match.FramesRun(), 16) : 0;
    }
    // Nap only when no frame could run, so a busy match is not slowed.
    if (match.Run(NowMs(), most) == 0) Nap();
    for (; said < match.Notices().size(); ++said) std::fprintf(out, "%s\n", match.Notices()[said].c_str());
    if (!World->Bots.Failure.empty() && World->Bots.FailureFatal) {
      failure = World->Bots.Failure;
      break;
    }
  }
  const bool ended = match.Ended();
  if (ended) {
    // After the end, keep answering the other peers until the match reports itself settled or
    // kSettleMs pass.
    for (const uint32_t until = NowMs() + kSettleMs; !match.Settled(NowMs()) && NowMs() < until;) Nap();
  }
  const std::string stopped = match.Stopped();
  match.Leave();
  const uint32_t wall_ms = NowMs() - began;
  World->OnMatchFrame = nullptr;

  PrintResult(out, lineup, match.FramesRun());
  std::fprintf(out, "%.1f s of game time in %.2f s real\n", match.FramesRun() / 100.0, wall_ms / 1000.0);
  // At least 0.01 s, so a match that ran no frame does not divide by zero.
  const double game_seconds = std::max(match.FramesRun() / 100.0, 0.01);
  std::fprintf(out, "sent %llu bytes: %.2f KB per second of game\n", static_cast<unsigned long long>(transport->BytesSent()),
               static_cast<double>(transport->BytesSent()) / 1024.0 / game_seconds);
  std::fflush(out);
  // A match that stopped is kept too: its recording shows how far it went.
  if (!o.record_dir.empty()) {
    replay::CloseRecording(*World, rec);
    std::error_code ec;
    fs::create_directories(o.record_dir, ec);
    // The recording is saved as match-<seed>.kxr; a create_directories error is not reported here.
    const std::string file = (fs::path(o.record_dir) / ("match-" + std::to_string(lineup.seed) + ".kxr")).string();
    if (!recording::Save(file, rec, frames, problem)) return Fail(problem);
  }
  // A fatal plug-in failure outranks a stopped match; only a match played to its end returns 0.
  if (!failure.empty()) return Fail(failure);
  if (!ended) return Fail(stopped);
  return 0;
}
