// net_game.cpp: see net_game.h.
#include "net/net_game.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "game/game_main.h"
#include "game/globals.h"
#include "game/replay.h"
#include "game/screens.h"
#include "game/window_proc.h"
#include "game/world.h"
#include "net/address.h"
#include "net/enet_transport.h"
#include "net/lobby.h"
#include "net/world_match.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/settings_table.h"
#include "platform/window.h"

namespace net {
namespace {

constexpr uint32_t kConnectMs = 5000;
// A refusal comes as soon as the host reads the hello: this long, the joiner waits for one before
// its screen changes mode.
constexpr uint32_t kRefusalWaitMs = 1000;
// A peer at the end of its match answers the others this long at most before it goes.
constexpr uint32_t kSettleMs = 5000;
constexpr uint32_t kNoticeMs = 4000;
// Frames run in one pass at most: a machine that fell further behind catches up over the next
// passes rather than freezing its screen.
constexpr uint32_t kMostFramesPerPass = 16;
// At most one message to a peer in this long: at four seats the host passes every seat's controls
// to every joiner, and sending whenever something came in cost it 76 KB/s through a relay at 50 ms
// with 2 % loss, every 30 ms 7.3 KB/s (bench/bench_net_match.sh). The input delay takes it in, and
// it covers a drawn frame's wait at 60 Hz too.
constexpr uint32_t kSendIntervalMs = 30;

// A name as a peer may send it: no control characters, no longer than the protocol takes.
std::string Sendable(const std::string& name, const std::string& otherwise) {
  std::string out;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && out.size() < kMaxNameBytes) out += c;
  }
  return out.empty() ? otherwise : out;
}

void Box(const std::string& text) {
  platform::ShowMessageBox({"Kestrix", text, platform::MessageIcon::Information}, MainWindow);
}

class NetGameLoop final : public GameLoopHost {
 public:
  NetGameLoop(const NetGameOptions& options, std::unique_ptr<Transport> transport,
              std::unique_ptr<JoinLobby> join_lobby)
      : options_(options), transport_(std::move(transport)), join_lobby_(std::move(join_lobby)) {}
  ~NetGameLoop() override {
    if (match_) match_->Leave();
    match_.reset();
  }

  // The others do not wait for a game behind other windows: the lobby and the match go on, and only
  // the world's own drawing waits until the game is in front again.
  bool WorldSuspended() const override { return false; }

  void RunFrame() override {
    TWorld& w = *World;
    if (w.Suspended && GameInForeground()) ResumeWorld();
    if (!prepared_) Prepare(w);
    if (match_) {
      Play(w);
    } else {
      Lobby(w);
      // After a network match the connections are still looked after, so that a last word (a
      // leaving host's) goes out again until it has arrived; what comes in goes unheard.
      if (!host_lobby_ && !join_lobby_) {
        while (transport_->Next(0)) {
        }
      }
      // A match the host has just started runs from the next pass, at the network's step.
      if (!match_) GameLoopHost::RunFrame();
    }
  }

  int ExitCode() const { return exit_code_; }

 private:
  void Prepare(TWorld& w) {
    prepared_ = true;
    w.OnNewGame = [this] { NewGame(); };
    if (options_.host) {
      host_lobby_ = std::make_unique<HostLobby>(*transport_, HostFacts{KX_VERSION, ContentFolderDigest(w.Folders.content), 0},
                                                std::vector<Person>{}, std::vector<Person>{}, Rules{});
    }
  }

  std::vector<Person> People() const {
    std::vector<Person> people;
    for (int32_t i = 0; i < HumanCount && i < 4; ++i) {
      people.push_back({Sendable(PlayerNames[static_cast<size_t>(i)], "Player " + std::to_string(i + 1)),
                        World->ModelNames[static_cast<size_t>(i)]});
    }
    return people;
  }

  void Lobby(TWorld& w) {
    if (host_lobby_) {
      host_lobby_->SetHost(People(), {}, Rules{});
      host_lobby_->Poll();
      for (; said_ < host_lobby_->Notices().size(); ++said_) {
        std::fprintf(stderr, "kestrix: %s\n", host_lobby_->Notices()[said_].c_str());
      }
      std::string note = screens::Fill(screens::Tr("Network game on port {port}."), {{"{port}", std::to_string(options_.port)}});
      if (host_lobby_->Joiners().empty()) {
        note += " " + screens::Tr("Waiting for players to join.");
      } else {
        std::string joined;
        for (const HostLobby::Joiner& j : host_lobby_->Joiners()) {
          const std::string name = j.people.empty() ? std::string("?") : j.people.front().name;
          const size_t seats = j.people.size() + j.bots.size();
          joined += (joined.empty() ? "" : ", ") +
                    screens::Fill(seats == 1 ? screens::Tr("{name} (1 seat, {ms} ms)") : screens::Tr("{name} ({seats} seats, {ms} ms)"),
                                  {{"{name}", name},
                                   {"{seats}", std::to_string(j.people.size() + j.bots.size())},
                                   {"{ms}", std::to_string(transport_->RoundTripMs(j.id))}});
        }
        note += " " + screens::Fill(screens::Tr("Joined: {list}."), {{"{list}", joined}});
      }
      w.MenuNote = note;
      return;
    }
    if (!join_lobby_) return;
    switch (join_lobby_->Poll()) {
      case JoinLobby::State::kWaiting:
        w.MenuNote = screens::Fill(screens::Tr("Joined {address}: waiting for the host to start the match."),
                                   {{"{address}", options_.address}});
        break;
      case JoinLobby::State::kStarted: {
        const Lineup lineup = join_lobby_->lineup();
        join_lobby_.reset();
        Begin(lineup, {{0, 0}});
        break;
      }
      case JoinLobby::State::kRefused:
        Quit("the host refuses: " + join_lobby_->Reason(), 1);
        break;
      case JoinLobby::State::kGone:
        Quit("the host went away before the match", 1);
        break;
    }
  }

  // The menu's "new game": on the host, the match for every peer; a joiner's waits for its host.
  void NewGame() {
    if (!host_lobby_ || match_) return;
    TWorld& w = *World;
    // The plug-ins name the bots as they load; a scan that finds none leaves no bot seats.
    std::vector<Person> bots;
    if (BotCount > 0) {
      w.NewMatch();
      for (int32_t k = 0; k < BotCount && HumanCount + k < 4; ++k) {
        bots.push_back({Sendable(BotNames[static_cast<size_t>(k)], "Bot " + std::to_string(k + 1)),
                        w.ModelNames[static_cast<size_t>(HumanCount + k)]});
      }
    }
    Rules rules;
    rules.collisions = w.Match.Collisions != 0;
    rules.graphics = static_cast<uint8_t>(std::clamp<int32_t>(w.Match.Graphics, 0, 2));
    rules.time_limit = std::max(0, w.TimeLimitSetting);
    rules.frag_limit = std::max(0, w.FragLimitSetting);
    rules.seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    rules.send_slack_ms = kSendIntervalMs;
    // The joiners were taken for the seats left when they came; players the menu added since sit
    // only where seats are still free.
    size_t joined = 0;
    for (const HostLobby::Joiner& j : host_lobby_->Joiners()) joined += j.people.size() + j.bots.size();
    std::vector<Person> people = People();
    people.resize(std::min(people.size(), std::max<size_t>(kMaxSeats - std::min(joined, kMaxSeats), 1)));
    host_lobby_->SetHost(people, bots, rules);
    std::map<uint8_t, PeerId> peers;
    const Lineup lineup = host_lobby_->Start(peers);
    Begin(lineup, peers);
  }

  void Begin(const Lineup& lineup, const std::map<uint8_t, PeerId>& peers) {
    TWorld& w = *World;
    if (replay::MatchRecorder* recorder = GameRecorder()) recorder->Finish(w);
    NetMatchOptions options;
    options.lineup = lineup;
    options.peers = peers;
    options.send_interval_ms = kSendIntervalMs;
    match_ = std::make_unique<NetMatch>(*transport_, w, options, [] { World->Frame(); });
    std::string why;
    if (!match_->Start(KX_VERSION, why)) {
      match_->Leave();
      match_.reset();
      Quit("the match cannot start: " + why, 1);
      return;
    }
    w.MenuNote.clear();
    if (replay::MatchRecorder* recorder = GameRecorder()) recorder->Begin(w);
    started_ms_ = platform::TimeGetTime();
    said_ = 0;
    dropped_said_ = 0;
    ended_ = settled_ = false;
  }

  void Play(TWorld& w) {
    const uint32_t now = platform::TimeGetTime();
    if (!ended_ && w.Mode == kModeGame) {
      w.ReadControls();
      if (w.FrameControls.left) {
        // Esc: this machine leaves; the others fly its seats on, or, when it is the host's, end too.
        End(w, "");
        return;
      }
      match_->HoldLocal(w.FrameControls);
    }
    if (!ended_) {
      const uint32_t due = (now - started_ms_) / 10;
      const uint32_t behind = due > match_->FramesRun() ? due - match_->FramesRun() : 0;
      const uint32_t ran = match_->Run(now, std::min(behind, kMostFramesPerPass));
      SayNotices(w, now);
      if (!match_->Stopped().empty()) {
        End(w, match_->Stopped());
        return;
      }
      if (match_->Ended()) {
        ended_ = true;
        ended_ms_ = now;
      } else if (ran == 0) {
        // Nothing due yet, or the others' controls not here: nothing new to draw.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return;
    }
    // The places are up. The others may still lack this machine's last frames.
    if (!settled_ && (match_->Settled(now) || now - ended_ms_ > kSettleMs)) {
      settled_ = true;
      match_->Leave();
    }
    w.NetworkMatch = false;
    GameLoopHost::RunFrame();
    if (w.Mode != kModeGame && settled_) Over(w);
  }

  void SayNotices(TWorld& w, uint32_t now) {
    for (; said_ < match_->Notices().size(); ++said_) std::fprintf(stderr, "kestrix: %s\n", match_->Notices()[said_].c_str());
    for (; dropped_said_ < match_->Dropped().size(); ++dropped_said_) {
      w.Notice = screens::Fill(screens::Tr("{name} is out of the match; the aircraft flies on without keys"),
                               {{"{name}", match_->NameOf(match_->Dropped()[dropped_said_])}});
      w.NoticeUntil = now + kNoticeMs;
    }
  }

  // The match ends here before its end: left on purpose (no reason), or stopped for every peer.
  void End(TWorld& w, std::string why) {
    if (why.empty()) {
      match_->Leave();
    } else {
      std::fprintf(stderr, "kestrix: the network match stopped: %s\n", why.c_str());
    }
    // Kept as far as it went, as a match left at one keyboard is.
    if (replay::MatchRecorder* recorder = GameRecorder()) recorder->Finish(w);
    w.Mode = kModeMenu;
    w.Match.MatchStopped = 1;
    platform::ShowCursor(true);
    Over(w);
    if (!why.empty()) Box(screens::Fill(screens::Tr("The network match is over: {why}."), {{"{why}", why}}));
  }

  // After a network match the game goes on at this keyboard.
  void Over(TWorld& w) {
    match_.reset();
    w.CanContinue = 0;
    w.OnNewGame = nullptr;
    w.MenuNote = screens::Tr("The network match is over; the game goes on at this keyboard.");
    host_lobby_.reset();
  }

  void Quit(const std::string& line, int code) {
    ShowFailure(line);
    exit_code_ = code;
    World->QuitChosen = 1;
    platform::Event close;
    close.kind = platform::EventKind::Close;
    Dispatch(close);
  }

  NetGameOptions options_;
  std::unique_ptr<Transport> transport_;
  std::unique_ptr<JoinLobby> join_lobby_;
  std::unique_ptr<HostLobby> host_lobby_;
  std::unique_ptr<NetMatch> match_;
  bool prepared_ = false;
  bool ended_ = false, settled_ = false;
  uint32_t started_ms_ = 0, ended_ms_ = 0;
  size_t said_ = 0, dropped_said_ = 0;
  int exit_code_ = 0;
};

bool ParsePortText(const char* text, uint16_t& port, std::string& problem) {
  const std::optional<uint16_t> parsed = ParsePort(text);
  if (!parsed) {
    problem = std::string("not a port: ") + text + " (1 to 65535)";
    return false;
  }
  port = *parsed;
  return true;
}

}  // namespace

int ParseNetGameArguments(int argc, char** argv, NetGameOptions& options, std::string& problem) {
  bool network = false;
  for (int i = 1; i < argc; ++i) network = network || !std::strcmp(argv[i], "--host") || !std::strcmp(argv[i], "--join");
  if (!network) return 0;
  options = NetGameOptions{};
  bool joining = false;
  uint16_t port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--host" && !options.host && !joining) {
      options.host = true;
    } else if (arg == "--join" && i + 1 < argc && !options.host && !joining) {
      joining = true;
      options.address = argv[++i];
    } else if (arg == "--port" && i + 1 < argc && port == 0) {
      if (!ParsePortText(argv[++i], port, problem)) return 2;
    } else {
      problem = "unknown or repeated argument " + arg;
      return 2;
    }
  }
  if (options.host) {
    options.port = port != 0 ? port : kDefaultPort;
  } else if (port != 0 && options.address.find(':') == std::string::npos) {
    options.address += ":" + std::to_string(port);
  }
  return 1;
}

int RunNetGame(const NetGameOptions& options) {
  if (!StartGameProgram()) return 1;
  std::string problem;
  std::unique_ptr<Transport> transport;
  std::unique_ptr<JoinLobby> join_lobby;
  if (options.host) {
    transport = HostTransport(options.port, 3, problem);
    if (!transport) {
      ShowFailure("cannot host a network game: " + problem);
      EndRun();
      return 1;
    }
  } else {
    const std::optional<HostAddress> address = ParseHostAddress(options.address, problem);
    if (address) transport = JoinTransport(*address, kConnectMs, problem);
    if (!transport) {
      ShowFailure("cannot join " + options.address + ": " + problem);
      EndRun();
      return 1;
    }
    // Who sits here, as this machine's settings have them.
    const platform::GameSettings settings = ReadPlayerSettings();
    Hello hello;
    hello.program_version = KX_VERSION;
    hello.content_digest = ContentFolderDigest(GameContentFolder());
    for (int32_t i = 0; i < settings.players && i < static_cast<int32_t>(kMaxPeopleAtAMachine); ++i) {
      hello.people.push_back({Sendable(settings.playerNames[static_cast<size_t>(i)], "Player " + std::to_string(i + 1)),
                              settings.models[static_cast<size_t>(i)]});
    }
    join_lobby = std::make_unique<JoinLobby>(*transport, hello);
    for (const uint32_t until = platform::TimeGetTime() + kRefusalWaitMs; platform::TimeGetTime() < until;) {
      const JoinLobby::State state = join_lobby->Poll();
      if (state == JoinLobby::State::kRefused || state == JoinLobby::State::kGone) {
        ShowFailure(state == JoinLobby::State::kRefused ? "the host refuses: " + join_lobby->Reason()
                                                        : "the host went away");
        EndRun();
        return 1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  if (!OpenGameWindow()) return 1;
  int code = 0;
  {
    NetGameLoop loop(options, std::move(transport), std::move(join_lobby));
    RunMessageLoop(loop);
    code = loop.ExitCode();
  }
  EndRun();
  return code;
}

}  // namespace net
