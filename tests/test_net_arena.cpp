// test_net_arena.cpp: network matches between kestrix-arena processes on this machine, as two bot
// authors would fly their plug-ins against each other: straight, through a relay that delays,
// jitters and drops, with three machines, and with a joiner that sends what it must not.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/address.h"
#include "net/enet_transport.h"
#include "net/lobby.h"
#include "net/messages.h"
#include "net/udp_relay.h"

namespace {

namespace fs = std::filesystem;

struct Process {
  pid_t pid = -1;
  fs::path output;
};

Process Spawn(const std::vector<std::string>& args, const fs::path& output) {
  Process p;
  p.output = output;
  p.pid = fork();
  if (p.pid == 0) {
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return p;
}

// The exit code, or -1 when it did not end within the time (it is killed then).
int Wait(const Process& p, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int status = 0;
    if (waitpid(p.pid, &status, WNOHANG) == p.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::chrono::steady_clock::now() > until) {
      kill(p.pid, SIGKILL);
      waitpid(p.pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines every peer prints alike: the lineup and the result.
std::string SharedLines(const std::string& output) {
  std::istringstream in(output);
  std::string line, shared;
  while (std::getline(in, line)) {
    if (line.rfind("Result", 0) == 0 || line.rfind("Lineup", 0) == 0 || line.rfind("  seat", 0) == 0) shared += line + "\n";
  }
  return shared;
}

// Ports of this test process's own, so that tests running side by side do not meet: below the
// system's ephemeral ports (from 32768), where a connection's own port could take them, and apart
// from network_game.sh's (31000 to 32499).
uint16_t NextPort() {
  static uint16_t next = static_cast<uint16_t>(20000 + (getpid() % 500) * 16);
  return next++;
}

class NetArena : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kx_net_arena_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  std::vector<std::string> Arena(std::vector<std::string> args) const {
    args.insert(args.begin(), {KX_ARENA, "--data", KX_GAME_DIR});
    return args;
  }
  fs::path dir_;
};

// Every peer ended the match, printed the same lineup and result, and wrote the same recording,
// which plays again to the recorded end.
void ExpectTheSameMatch(const std::vector<Process>& peers, const std::vector<fs::path>& recordings,
                        const std::vector<int>& codes) {
  ASSERT_EQ(peers.size(), codes.size());
  const std::string first = Slurp(peers[0].output);
  for (size_t p = 0; p < peers.size(); ++p) {
    const std::string out = Slurp(peers[p].output);
    EXPECT_EQ(codes[p], 0) << out;
    EXPECT_NE(out.find("Result 1. seat"), std::string::npos) << out;
    EXPECT_EQ(SharedLines(out), SharedLines(first)) << "peer " << p;
  }
  const std::string recorded = Slurp(recordings[0]);
  ASSERT_GT(recorded.size(), 100u);
  for (size_t p = 1; p < recordings.size(); ++p) EXPECT_TRUE(Slurp(recordings[p]) == recorded) << recordings[p];
}

int Check(const std::string& recording) {
  const std::string command = std::string(KX_ARENA) + " --data " + KX_GAME_DIR + " --replay " + recording + " --check";
  return std::system((command + " > /dev/null").c_str()) == 0 ? 0 : 1;
}

TEST_F(NetArena, TwoArenasPlayAMinuteOfKiteAgainstKiteToTheSameEnd) {
  const std::string port = std::to_string(NextPort());
  const Process host = Spawn(Arena({"--host", "--port", port, "--bot", KX_KITE_BOT, "--minutes", "1", "--seed", "5",
                                    "--record", (dir_ / "host").string()}),
                             dir_ / "host.txt");
  const Process joiner =
      Spawn(Arena({"--join", "127.0.0.1:" + port, "--bot", KX_KITE_BOT, "--record", (dir_ / "joiner").string()}),
            dir_ / "joiner.txt");
  const std::vector<int> codes = {Wait(host, 120), Wait(joiner, 120)};
  ExpectTheSameMatch({host, joiner}, {dir_ / "host" / "match-5.kxr", dir_ / "joiner" / "match-5.kxr"}, codes);
  EXPECT_NE(Slurp(host.output).find("after 6000 frames (60.0 s of game time)"), std::string::npos) << Slurp(host.output);
  EXPECT_EQ(Check((dir_ / "joiner" / "match-5.kxr").string()), 0);
}

// 50 ms each way, give or take 10, and 3 % of the datagrams lost, both ways. The arena runs as fast
// as the frames come, so a long delay keeps the minute short.
TEST_F(NetArena, APoorNetworkDelaysTheMatchButDoesNotChangeIt) {
  const uint16_t host_port = NextPort(), relay_port = NextPort();
  std::string problem;
  const auto relay = net::UdpRelay::Start(relay_port, host_port, {50, 10, 0.03, 7}, problem);
  ASSERT_TRUE(relay) << problem;
  const Process host = Spawn(Arena({"--host", "--port", std::to_string(host_port), "--bot", KX_KITE_BOT, "--minutes",
                                    "1", "--delay", "50", "--record", (dir_ / "host").string()}),
                             dir_ / "host.txt");
  const Process joiner = Spawn(Arena({"--join", "127.0.0.1:" + std::to_string(relay_port), "--bot", KX_KITE_BOT,
                                      "--record", (dir_ / "joiner").string()}),
                               dir_ / "joiner.txt");
  const std::vector<int> codes = {Wait(host, 240), Wait(joiner, 240)};
  ExpectTheSameMatch({host, joiner}, {dir_ / "host" / "match-1.kxr", dir_ / "joiner" / "match-1.kxr"}, codes);
  EXPECT_GT(relay->Dropped(), 0u) << "the relay lost nothing: the test did not test losses";
  EXPECT_EQ(Check((dir_ / "host" / "match-1.kxr").string()), 0);
}

TEST_F(NetArena, ThreeMachinesWithABotSeatEach) {
  const std::string port = std::to_string(NextPort());
  std::vector<Process> peers = {Spawn(Arena({"--host", "--port", port, "--peers", "2", "--bot", KX_KITE_BOT,
                                             "--minutes", "1", "--record", (dir_ / "p0").string()}),
                                      dir_ / "p0.txt")};
  for (int j = 1; j <= 2; ++j) {
    peers.push_back(Spawn(Arena({"--join", "127.0.0.1:" + port, "--bot", KX_KITE_BOT, "--record",
                                 (dir_ / ("p" + std::to_string(j))).string()}),
                          dir_ / ("p" + std::to_string(j) + ".txt")));
  }
  std::vector<int> codes;
  for (const Process& p : peers) codes.push_back(Wait(p, 120));
  ExpectTheSameMatch(peers, {dir_ / "p0" / "match-1.kxr", dir_ / "p1" / "match-1.kxr", dir_ / "p2" / "match-1.kxr"},
                     codes);
  EXPECT_NE(SharedLines(Slurp(peers[0].output)).find("  seat 2: Kite (Kestrix), bot of joiner"), std::string::npos)
      << Slurp(peers[0].output);
}

// The host gone mid-match (killed, as a machine that loses power): the joiner stops with a line
// naming it, exits with 1, and keeps its recording as far as the match went.
TEST_F(NetArena, AJoinerWhoseHostIsGoneStopsAndKeepsItsRecording) {
  const std::string port = std::to_string(NextPort());
  const Process host = Spawn(Arena({"--host", "--port", port, "--bot", KX_KITE_BOT, "--minutes", "5", "--paced"}),
                             dir_ / "host.txt");
  const Process joiner = Spawn(Arena({"--join", "127.0.0.1:" + port, "--bot", KX_KITE_BOT, "--paced", "--record",
                                      (dir_ / "joiner").string()}),
                               dir_ / "joiner.txt");
  for (int i = 0; i < 200 && Slurp(joiner.output).find("Lineup") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  kill(host.pid, SIGKILL);
  Wait(host, 5);
  const auto killed = std::chrono::steady_clock::now();
  EXPECT_EQ(Wait(joiner, 30), 1) << Slurp(joiner.output);
  EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(10));
  const std::string out = Slurp(joiner.output);
  EXPECT_NE(out.find("has said nothing for 3 s"), std::string::npos) << out;
  EXPECT_GT(Slurp(dir_ / "joiner" / "match-1.kxr").size(), 100u) << "no recording kept";
}

// A joiner of this test's own making is taken into a real host's match, then sends what it must
// not: the host drops it, names it, flies its seat on with no keys, and it and the other joiner
// play the match to the same end.
TEST_F(NetArena, AHostDropsAJoinerThatSendsWhatItMustNotAndPlaysOn) {
  struct Case {
    const char* name;
    int kind;
    const char* notice;
  } cases[] = {
      {"garbage", 0, "Rogue sent a malformed message"},
      {"oversized", 1, "Rogue "},
      {"another peer's seat", 2, "Rogue sent controls for seat"},
      {"a frame far out of its window", 3, "far outside the match's window"},
      {"a flood, then silence", 4, "Rogue has said nothing for 3 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint16_t port = NextPort();
    const fs::path out = dir_ / (std::to_string(c.kind));
    const Process host = Spawn(Arena({"--host", "--port", std::to_string(port), "--peers", "2", "--bot", KX_KITE_BOT,
                                      "--time-limit", "1500", "--record", (out / "host").string()}),
                               dir_ / ("host" + std::to_string(c.kind) + ".txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string problem;
    auto rogue = net::JoinTransport({"127.0.0.1", port}, 5000, problem);
    ASSERT_TRUE(rogue) << problem;
    net::Hello hello;
    hello.program_version = KX_VERSION;
    hello.content_digest = net::ContentFolderDigest(std::string(KX_GAME_DIR) + "/base");
    hello.bots = {{"Rogue", "kestrix"}};
    net::JoinLobby lobby(*rogue, hello);
    const Process joiner = Spawn(Arena({"--join", "127.0.0.1:" + std::to_string(port), "--bot", KX_KITE_BOT,
                                        "--record", (out / "joiner").string()}),
                                 dir_ / ("joiner" + std::to_string(c.kind) + ".txt"));
    net::JoinLobby::State state = net::JoinLobby::State::kWaiting;
    for (int i = 0; i < 2000 && state == net::JoinLobby::State::kWaiting; ++i) {
      state = lobby.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(state, net::JoinLobby::State::kStarted) << lobby.Reason();
    const std::vector<uint8_t> own = net::SeatsOf(lobby.lineup(), lobby.lineup().your_peer);
    ASSERT_EQ(own.size(), 1u);
    net::Inputs run;
    run.seat = own[0];
    run.frames.assign(32, net::SeatInput{});
    switch (c.kind) {
      case 0:
        rogue->Send(0, std::string("\x04garbage", 8), false);
        break;
      case 1:
        rogue->Send(0, std::string(3000, '\x04'), true);
        break;
      case 2:
        run.seat = own[0] == 0 ? 1 : 0;
        rogue->Send(0, net::Encode(net::Controls{0, {run}}), false);
        break;
      case 3:
        run.first_frame = 1000000;
        rogue->Send(0, net::Encode(net::Controls{0, {run}}), false);
        break;
      case 4:
        for (int i = 0; i < 5000; ++i) rogue->Send(0, net::Encode(net::Controls{0, {run}}), false);
        break;
    }
    // The rogue keeps its connection but says nothing more.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < until) {
      ended = waitpid(host.pid, &status, WNOHANG) == host.pid;
      rogue->Next(10);
    }
    const int host_code = ended && WIFEXITED(status) ? WEXITSTATUS(status) : Wait(host, 1);
    const std::vector<int> codes = {host_code, Wait(joiner, 60)};
    const std::string host_out = Slurp(host.output);
    EXPECT_EQ(host_code, 0) << host_out;
    EXPECT_NE(host_out.find(c.notice), std::string::npos) << host_out;
    size_t dropped = 0;
    for (size_t at = host_out.find("its seats fly on"); at != std::string::npos; at = host_out.find("its seats fly on", at + 1)) {
      ++dropped;
    }
    EXPECT_EQ(dropped, 1u) << "only the rogue is dropped: " << host_out;
    EXPECT_EQ(codes[1], 0) << Slurp(joiner.output);
    EXPECT_EQ(SharedLines(Slurp(joiner.output)), SharedLines(host_out));
    EXPECT_TRUE(Slurp(out / "host" / "match-1.kxr") == Slurp(out / "joiner" / "match-1.kxr"));
  }
}

}  // namespace
