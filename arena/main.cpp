// main.cpp: kestrix-arena, whole matches between bot plug-ins with no window and no waiting.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "arena/arena_core.h"
#include "arena/net_arena.h"
#include "net/address.h"
#include "platform/game_files.h"

namespace {

// Printed by --help and after every usage error; usage errors exit with code 2.
const char kUsage[] =
    "usage: kestrix-arena [options] --bot FILE [--bot FILE ...]\n"
    "  --bot FILE        a bot seat flown by the plug-in FILE (one per bot seat, up to four seats)\n"
    "  --idle N          N seats that nobody flies, placed before the bot seats (default 0)\n"
    "  --seed N          random seed of the first match; match i uses N + i (default 1)\n"
    "  --minutes M       time limit in minutes of game time (default 10)\n"
    "  --time-limit T    time limit in ticks, a hundredth of a second each\n"
    "  --frag-limit N    frag limit (default 50)\n"
    "  --matches N       how many matches (default 1)\n"
    "  --graphics G      graphics level 0, 1 or 2 (default 1)\n"
    "  --no-collisions   aircraft fly through each other\n"
    "  --data DIR        the game folder holding base/ (default: the arena's own folder, or the\n"
    "                    installed data)\n"
    "  --dump FILE       write the last match's aircraft records, bonuses and seed to FILE\n"
    "  --max-frames N    stop each match after N frames at the latest\n"
    "  --frame-ms N      real milliseconds between frames, 0.5 to 100, decimals too (default 10,\n"
    "                    the tuned rate of 100 frames a second; 1 plays as a fast graphics card\n"
    "                    would, 6.94 and 16.67 as screens at 144 and 60 Hz do)\n"
    "  --stall N,M       N more milliseconds before every Mth frame, a hiccup a real machine has\n"
    "                    now and then (N 0 to 10000, M 1 or more)\n"
    "  --events          print every death as it happens: when, where, heading, speed, lives\n"
    "  --call-limit MS   a plug-in call running longer than MS milliseconds of real time is hung\n"
    "                    (default 1000; 0: no limit)\n"
    "  --match-limit S   a match running longer than S seconds of real time is stopped (default\n"
    "                    300; 0: no limit)\n"
    "  --record DIR      record every match to DIR/match-<seed>.kxr (see docs/recording.md); DIR\n"
    "                    is made when it does not exist\n"
    "  --replay FILE --check\n"
    "                    play the recorded match FILE again without plug-ins and check that it\n"
    "                    ends as recorded (exit code 0), or say how it does not (1)\n"
    "  --film OUT.mp4 --replay FILE [--from S] [--to S] [--size WxH]\n"
    "                    film the recorded match FILE as the game draws it and sounds, H.264\n"
    "                    pictures at 50 a second with AAC sound: all of it, or the stretch from S\n"
    "                    to S seconds of match time; WxH is the picture size (default 640x480).\n"
    "                    OUT.webp makes a looping animated WebP clip instead, 25 pictures a second\n"
    "                    and no sound\n"
    "  --host            play one match with bots at other machines: wait for the joiners, then\n"
    "                    start it by this arena's options; --bot FILE gives this machine's seats\n"
    "  --port N          the port the host listens on, or with --join the host's (default 47219)\n"
    "  --peers N         how many joiners the host waits for, 1 to 3 (default 1)\n"
    "  --join ADDRESS[:PORT]\n"
    "                    fly this machine's --bot seats in the match of the host at ADDRESS\n"
    "  --wait S          how long the host waits for its joiners, or a joiner for the start\n"
    "                    (default 60 s)\n"
    "  --send-interval MS  at most one message to a peer every MS milliseconds (default 0: one\n"
    "                    whenever there is something new)\n"
    "  --paced           a frame every 10 ms of real time, as the game runs a network match\n"
    "  --delay N         frames between a key and the frame it counts in, 1 to 50 (default:\n"
    "                    from the round trips measured as the match starts)\n"
    "  --help, --version this text, or the version\n"
    "A plug-in that crashes, hangs, writes outside its key record or holds up a match past its\n"
    "limit loses that match: its seats take the last places and the next match goes on.\n";

// Accepts only a whole base-10 number within [low, high]. Empty text, trailing characters such as
// 12x, and out-of-range values all fail, and value keeps its old content on failure.
bool ParseInt(const char* text, long long low, long long high, long long& value) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
  value = v;
  return true;
}

// Works as ParseInt does. The range test is written negated so that NaN, for which every
// comparison is false, is rejected as well.
bool ParseReal(const char* text, double low, double high, double& value) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || !(v >= low && v <= high)) return false;
  value = v;
  return true;
}

// "N,M": a stall of N milliseconds every M frames.
bool ParseStall(const char* text, double& ms, long long& every) {
  // For example, 5,100 gives ms 5 and every 100. When only the second half is bad, ms has already
  // been written, but main exits on any rejected option.
  const char* comma = std::strchr(text, ',');
  if (comma == nullptr) return false;
  const std::string first(text, comma);
  return ParseReal(first.c_str(), 0.0, 10000.0, ms) && ParseInt(comma + 1, 1, 1000000000, every);
}

// Reads the /proc/self/exe link, so the result is the folder of the running binary. When the link
// cannot be read, it falls back to the current folder.
std::string OwnFolder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

// A film is drawn with the real GL, which this program never loads: kestrix-film, built and
// installed with it, does the work with the same arguments. It is looked for beside this program,
// then where an install puts it.
int RunFilm(int argc, char** argv) {
  // The helper gets every argument as given, --film included, under this program's name.
  std::vector<std::string> args = {"kestrix-arena"};
  bool has_data = false;
  for (int i = 1; i < argc; ++i) {
    args.push_back(argv[i]);
    has_data = has_data || std::strcmp(argv[i], "--data") == 0;
  }
  // The helper lives elsewhere in an installed tree, so it is told where this program finds the data.
  if (!has_data) {
    // LocateGameFiles' content is the base folder, as main uses it. Its parent is the folder
    // --data names, because --data DIR is read as DIR/base.
    args.push_back("--data");
    args.push_back(
        std::filesystem::path(platform::LocateGameFiles(OwnFolder(), OwnFolder(), "").content).parent_path().string());
  }
  // execv needs a null-terminated array of char pointers. These point into args, which lives until
  // the function returns.
  std::vector<char*> pointers;
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  const std::string candidates[] = {(std::filesystem::path(OwnFolder()) / "kestrix-film").string(),
                                    (std::filesystem::path(OwnFolder()) / KX_INSTALLED_FILM).lexically_normal().string()};
  int why = 0;
  // execv returns only on failure. why ends as the last error other than ENOENT, or ENOENT when
  // neither file exists: not found followed by no permission reports the permission error.
  for (const std::string& helper : candidates) {
    execv(helper.c_str(), pointers.data());
    if (why == 0 || errno != ENOENT) why = errno;
  }
  std::fprintf(stderr, "kestrix-arena: cannot run the film program %s or %s: %s\n", candidates[0].c_str(),
               candidates[1].c_str(), std::strerror(why));
  return 1;
}

void PrintMatch(int index, uint32_t seed, const ArenaOptions& o, const ArenaMatch& m) {
  // The first reason that holds is named. A failure outranks the frag and time limits, and a match
  // with none of the three ended at --max-frames.
  const char* end = !m.failure.empty()    ? "failure of a plug-in"
                    : m.frag_limit_reached ? "frag limit"
                    : m.time_ran_out       ? "time limit"
                                           : "frame limit";
  std::printf("Match %d (seed %u): ended by the %s after %lld frames (%.1f s of game time, %.2f s real)\n", index,
              seed, end, static_cast<long long>(m.frames), m.game_seconds, m.wall_seconds);
  if (!m.failure.empty()) std::printf("  lost by seat(s) of the failed plug-in: %s\n", m.failure.c_str());
  std::printf("  %-5s %-4s %-16s %-24s %6s %6s %7s %10s\n", "Place", "Seat", "Name", "Plug-in", "Frags", "Deaths",
              "Crashes", "Standstill");
  for (size_t p = 0; p < m.seats.size(); ++p) {
    // Rows go in place order. A bot seat's plug-in is bot_files[seat - idle_seats], shown by file
    // name only.
    const ArenaSeat& s = m.seats[static_cast<size_t>(m.place_seat[p])];
    const std::string plugin =
        s.bot ? std::filesystem::path(o.bot_files[static_cast<size_t>(s.seat - o.idle_seats)]).filename().string()
              : "-";
    std::printf("  %-5zu %-4d %-16s %-24s %6d %6d %7d %9.1fs\n", p + 1, s.seat, s.name.c_str(), plugin.c_str(),
                s.frags, s.deaths, s.crashes, s.longest_standstill);
  }
}

// Ctrl-C or a kill: the match in progress stops after its frame and unwinds, removing its
// temporary folder; a second one ends the program at once.
void OnStopSignal(int) {
  // Only a flag write and two signal() calls run inside the handler.
  StopArenaSoon();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

}  // namespace

int main(int argc, char** argv) {
  // Any --film, wherever it stands, hands the whole command line to the film program before
  // signals, drivers or other options are set up.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--film") == 0) return RunFilm(argc, argv);
  }
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  // No window, no sound: the dummy drivers stand where a display and an audio device would.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  ArenaOptions o;
  // 60000 ticks of a hundredth of a second are the ten minutes the usage text gives as the
  // default; --minutes 3 gives 18000.
  o.time_limit = 60000;
  long long seed = 1, matches = 1;
  NetArenaOptions net_play;
  bool networked = false;
  uint16_t port = 0;
  std::string data, dump, record_dir, replay;
  bool check = false;
  // Options are read left to right. A later value of the same option replaces an earlier one,
  // while --bot adds a seat each time. An option whose value is missing or out of range falls
  // through to the last branch and ends the program with code 2.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    long long v = 0;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("kestrix-arena %s\n", KX_VERSION);
      return 0;
    } else if (arg == "--events") {
      o.events = stdout;
    } else if (arg == "--no-collisions") {
      o.collisions = false;
    } else if (arg == "--bot" && has_value) {
      o.bot_files.push_back(argv[++i]);
    } else if (arg == "--data" && has_value) {
      data = argv[++i];
    } else if (arg == "--dump" && has_value) {
      dump = argv[++i];
    } else if (arg == "--record" && has_value) {
      record_dir = argv[++i];
    } else if (arg == "--replay" && has_value) {
      replay = argv[++i];
    } else if (arg == "--check") {
      check = true;
    } else if (arg == "--idle" && has_value && ParseInt(argv[i + 1], 0, 3, v)) {
      o.idle_seats = static_cast<int32_t>(v), ++i;
    } else if (arg == "--seed" && has_value && ParseInt(argv[i + 1], 0, 4294967295LL, v)) {
      seed = v, ++i;
    } else if (arg == "--minutes" && has_value && ParseInt(argv[i + 1], 1, 300, v)) {
      // There are 6000 ticks a minute, so the 300-minute cap gives 1,800,000 ticks, well inside
      // int32.
      o.time_limit = static_cast<int32_t>(v * 6000), ++i;
    } else if (arg == "--time-limit" && has_value && ParseInt(argv[i + 1], 1, 2000000000, v)) {
      o.time_limit = static_cast<int32_t>(v), ++i;
    } else if (arg == "--frag-limit" && has_value && ParseInt(argv[i + 1], 1, 99999, v)) {
      o.frag_limit = static_cast<int32_t>(v), ++i;
    } else if (arg == "--matches" && has_value && ParseInt(argv[i + 1], 1, 1000000, v)) {
      matches = v, ++i;
    } else if (arg == "--graphics" && has_value && ParseInt(argv[i + 1], 0, 2, v)) {
      o.graphics = static_cast<int32_t>(v), ++i;
    } else if (arg == "--frame-ms" && has_value && ParseReal(argv[i + 1], 0.5, 100.0, o.frame_ms)) {
      ++i;
    } else if (arg == "--stall" && has_value && ParseStall(argv[i + 1], o.stall_ms, v)) {
      o.stall_every = v, ++i;
    } else if (arg == "--max-frames" && has_value && ParseInt(argv[i + 1], 1, 1000000000, v)) {
      o.max_frames = v, ++i;
    } else if (arg == "--call-limit" && has_value && ParseInt(argv[i + 1], 0, 3600000, v)) {
      o.call_limit_ms = static_cast<unsigned>(v), ++i;
    } else if (arg == "--host") {
      net_play.host = true;
      networked = true;
    } else if (arg == "--join" && has_value) {
      net_play.address = argv[++i];
      networked = true;
    } else if (arg == "--port" && has_value && ParseInt(argv[i + 1], 1, 65535, v)) {
      port = static_cast<uint16_t>(v), ++i;
    } else if (arg == "--peers" && has_value && ParseInt(argv[i + 1], 1, 3, v)) {
      net_play.peers = static_cast<int>(v), ++i;
    } else if (arg == "--wait" && has_value && ParseInt(argv[i + 1], 1, 86400, v)) {
      net_play.wait_seconds = static_cast<uint32_t>(v), ++i;
    } else if (arg == "--send-interval" && has_value && ParseInt(argv[i + 1], 0, 1000, v)) {
      net_play.send_interval_ms = static_cast<uint32_t>(v), ++i;
    } else if (arg == "--paced") {
      net_play.paced = true;
    } else if (arg == "--delay" && has_value && ParseInt(argv[i + 1], 1, 50, v)) {
      net_play.input_delay = static_cast<uint8_t>(v), ++i;
    } else if (arg == "--match-limit" && has_value && ParseInt(argv[i + 1], 0, 86400, v)) {
      o.match_seconds = static_cast<double>(v), ++i;
    } else {
      std::fprintf(stderr, "kestrix-arena: bad or incomplete option %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  // --data DIR is read as DIR/base. Without it, the base folder is searched for from this
  // program's folder.
  const std::string base = data.empty() ? platform::LocateGameFiles(OwnFolder(), OwnFolder(), "").content
                                        : (std::filesystem::path(data) / "base").string();
  if (networked) {
    // host == !address.empty() is true when both --host and --join are given (true == true) or
    // neither is (false == false), so exactly one is required. Networked play also allows only one
    // match, no idle seats and no replay.
    if (net_play.host == !net_play.address.empty() || o.idle_seats != 0 || matches != 1 || !replay.empty()) {
      std::fprintf(stderr, "kestrix-arena: --host or --join ADDRESS, with --bot seats, one match and no --idle\n%s",
                   kUsage);
      return 2;
    }
    if (!std::filesystem::is_directory(base)) {
      std::fprintf(stderr, "kestrix-arena: no game data at %s\n", base.c_str());
      return 1;
    }
    net_play.base_dir = base;
    // A joiner's port goes with the address; --port names it when the address does not.
    if (!net_play.host && port != 0 && net_play.address.find(':') == std::string::npos) {
      net_play.address += ":" + std::to_string(port);
    }
    // port stays 0 when --port was not given, since its parse accepts 1 and up, and then
    // net::kDefaultPort is used.
    net_play.port = port != 0 ? port : net::kDefaultPort;
    net_play.bot_files = o.bot_files;
    net_play.time_limit = o.time_limit;
    net_play.frag_limit = o.frag_limit;
    net_play.graphics = o.graphics;
    net_play.collisions = o.collisions;
    net_play.seed = static_cast<uint32_t>(seed);
    net_play.call_limit_ms = o.call_limit_ms;
    net_play.record_dir = record_dir;
    net_play.program_version = KX_VERSION;
    // The network match returns its own exit code, and output is flushed before the shared sound
    // is closed.
    const int code = PlayNetArenaMatch(net_play, stdout);
    std::fflush(stdout);
    EndArena();
    return code;
  }
  if (!replay.empty() || check) {
    // --check without --replay is refused too. A replay needs no plug-ins, so --bot is not
    // allowed.
    if (replay.empty() || !check || !o.bot_files.empty()) {
      std::fprintf(stderr, "kestrix-arena: --replay FILE goes with --check, and without --bot\n%s", kUsage);
      return 2;
    }
    std::string report, error;
    // The report line comes before the verdict and is printed whether or not the replay matched.
    const bool same = CheckRecordedMatch(replay, base, KX_VERSION, report, error);
    if (!report.empty()) std::printf("%s\n", report.c_str());
    std::fflush(stdout);
    EndArena();
    if (!same) {
      std::fprintf(stderr, "kestrix-arena: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s: the replay ends as the match did\n", replay.c_str());
    return 0;
  }
  // --idle is already capped at 3 by its parse. This check adds the need for a bot and the
  // four-seat limit.
  if (o.bot_files.empty() || o.idle_seats + static_cast<int>(o.bot_files.size()) > 4) {
    std::fprintf(stderr, "kestrix-arena: give one to four seats, at least one of them --bot\n%s", kUsage);
    return 2;
  }
  o.base_dir = base;
  if (!std::filesystem::is_directory(o.base_dir)) {
    std::fprintf(stderr, "kestrix-arena: no game data at %s\n", o.base_dir.c_str());
    return 1;
  }

  if (!record_dir.empty()) {
    std::error_code ec;
    // create_directories succeeds when the folder already exists, so only a real failure stops
    // here.
    std::filesystem::create_directories(record_dir, ec);
    if (ec) {
      std::fprintf(stderr, "kestrix-arena: cannot make the folder %s for the recordings: %s\n", record_dir.c_str(),
                   ec.message().c_str());
      return 1;
    }
  }

  // Per-seat totals across matches. The standstill is the longest of any match, not a sum.
  struct Total {
    long long frags = 0, deaths = 0, crashes = 0, wins = 0;
    double longest_standstill = 0;
  };
  // Indexed by seat number, idle seats first, the same numbering as ArenaSeat::seat.
  std::vector<Total> totals(static_cast<size_t>(o.idle_seats) + o.bot_files.size());
  long long by_frags = 0, by_time = 0, by_failure = 0;
  double wall = 0.0, game_seconds = 0.0;
  // Declared outside the loop so the last match's results are still here for --dump.
  // PlayArenaMatch resets it on each call.
  ArenaMatch m;
  for (long long n = 0; n < matches; ++n) {
    // The cast wraps: seed 4294967295 with n = 1 plays seed 0.
    const uint32_t match_seed = static_cast<uint32_t>(seed + n);
    std::string error;
    if (!record_dir.empty()) {
      // One file per seed, such as match-7.kxr for seed 7.
      o.record_file = (std::filesystem::path(record_dir) / ("match-" + std::to_string(match_seed) + ".kxr")).string();
      o.program_version = KX_VERSION;
    }
    if (!PlayArenaMatch(o, match_seed, m, error)) {
      std::fflush(stdout);
      std::fprintf(stderr, "kestrix-arena: %s\n", error.c_str());
      EndArena();
      // An interrupt from either signal exits with 130; any other error exits with 1.
      return error == "interrupted" ? 130 : 1;
    }
    PrintMatch(static_cast<int>(n + 1), match_seed, o, m);
    // Out before anything else can end the process (a sanitizer's report at exit, a signal).
    std::fflush(stdout);
    game_seconds += m.game_seconds;
    wall += m.wall_seconds;
    by_frags += m.frag_limit_reached ? 1 : 0;
    by_time += m.time_ran_out ? 1 : 0;
    by_failure += m.failure.empty() ? 0 : 1;
    for (const ArenaSeat& s : m.seats) {
      Total& t = totals[static_cast<size_t>(s.seat)];
      t.frags += s.frags;
      t.deaths += s.deaths;
      t.crashes += s.crashes;
      t.longest_standstill = std::max(t.longest_standstill, s.longest_standstill);
    }
    // The win goes to first place, taken after PlayArenaMatch has moved any failed plug-in's seats
    // to the last places.
    ++totals[static_cast<size_t>(m.place_seat[0])].wins;
  }

  // Frags/m and Deaths/m are averages per match, while Crashes/min divides by the total game
  // minutes. A zero total prints 0 rather than dividing by zero.
  const double game_minutes = game_seconds / 60.0;
  std::printf("\nSummary of %lld match(es): %lld ended by the frag limit, %lld by the time limit", matches, by_frags,
              by_time);
  if (by_failure > 0) std::printf(", %lld by a failed plug-in", by_failure);
  std::printf("\n");
  std::printf("  %-4s %-24s %6s %10s %10s %10s %12s %10s\n", "Seat", "Plug-in", "Wins", "Frags/m", "Deaths/m",
              "Crashes", "Crashes/min", "Standstill");
  for (size_t s = 0; s < totals.size(); ++s) {
    const Total& t = totals[s];
    // Seats below idle_seats are idle and have no plug-in file.
    const bool bot = static_cast<int>(s) >= o.idle_seats;
    const std::string plugin =
        bot ? std::filesystem::path(o.bot_files[s - static_cast<size_t>(o.idle_seats)]).filename().string() : "idle";
    std::printf("  %-4zu %-24s %6lld %10.1f %10.1f %10lld %12.3f %9.1fs\n", s, plugin.c_str(), t.wins,
                static_cast<double>(t.frags) / static_cast<double>(matches),
                static_cast<double>(t.deaths) / static_cast<double>(matches), t.crashes,
                game_minutes > 0 ? static_cast<double>(t.crashes) / game_minutes : 0.0, t.longest_standstill);
  }
  // For example, 600 s of game time in 12 s of real time prints 50 times real time.
  std::printf("  game time %.1f s in %.2f s real: %.0f times real time\n", game_seconds, wall,
              wall > 0 ? game_seconds / wall : 0.0);

  std::fflush(stdout);
  EndArena();
  // Written after the summary, from the last match only: the raw bytes of each aircraft record,
  // then of each item, then the four-byte seed. The file's layout therefore follows the structs in
  // memory.
  if (!dump.empty()) {
    std::ofstream out(dump, std::ios::binary);
    for (const TPlayerRecord& r : m.records) out.write(reinterpret_cast<const char*>(&r), sizeof r);
    for (const TItemRecord& item : m.items) out.write(reinterpret_cast<const char*>(&item), sizeof item);
    out.write(reinterpret_cast<const char*>(&m.seed_after), sizeof m.seed_after);
    // The stream's fail state is sticky, so this one test catches a file that did not open as well
    // as any write that failed.
    if (!out) {
      std::fprintf(stderr, "kestrix-arena: cannot write %s\n", dump.c_str());
      return 1;
    }
  }
  return 0;
}
