// arena_core.cpp: see arena_core.h.
#include "arena/arena_core.h"

#include "game/recording.h"

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <iomanip>
#include <sstream>
#include <system_error>

#include "arena/match_world.h"
#include "arena/replay_world.h"
#include "game/replay.h"
#include "assets/unit3ds.h"
#include "game/globals.h"
#include "game/random.h"
#include "game/sound.h"
#include "game/world.h"

namespace {

namespace fs = std::filesystem;

// The settings the options ask for.
std::string SettingsText(const ArenaOptions& o) {
  // Builds the INI text the world is opened with, each line ending in CRLF. One idle seat and two
  // bot files give Players=1 and Bots=2, and the booleans are written as 0 or 1.
  std::ostringstream ini;
  ini << "[Settings]\r\nPlayers=" << o.idle_seats << "\r\nBots=" << o.bot_files.size()
      << "\r\nCollisions=" << (o.collisions ? 1 : 0) << "\r\nGraph=" << o.graphics
      << "\r\nTimeLimit=" << o.time_limit << "\r\nFragLimit=" << o.frag_limit << "\r\n";
  return ini.str();
}

}  // namespace

// PlayArenaMatch declares this object before the world, so the handles are freed only after the
// world is gone.
PlugInLibraries::~PlugInLibraries() {
  for (platform::LibraryHandle handle : handles) platform::FreeLibrary(handle);
}

PlugInCopies::~PlugInCopies() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of a destructor. An empty
  // path means no folder was ever made.
  if (!path_.empty()) fs::remove_all(path_, ec);
}

const fs::path& PlugInCopies::Path() {
  if (path_.empty()) {
    std::string pattern = (fs::temp_directory_path() / "kestrix_arena_XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why it gets the string's own buffer. On
    // failure path_ stays empty, the next call tries again, and callers take an empty result as
    // the error.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  return path_;
}

bool PlugInCopies::Files(const std::vector<std::string>& bot_files, int first_seat, bool one_for_all,
                         std::vector<std::string>& files, std::string& error) {
  // One shared file is used only when one_for_all is set and every entry equals the first. {a.so,
  // a.so} gives a single absolute path, which PlayArenaMatch recognises by files.size() == 1,
  // while {a.so, b.so} gives a copy per seat.
  bool all_same = one_for_all;
  for (const std::string& file : bot_files) all_same = all_same && file == bot_files.front();
  for (size_t k = 0; k < bot_files.size(); ++k) {
    if (all_same) {
      if (k == 0) files.push_back(fs::absolute(bot_files[k]).string());
      continue;
    }
    if (Path().empty()) {
      error = "cannot make a folder for the plug-in copies";
      return false;
    }
    // With first_seat 1 the first two copies are seat1.so and seat2.so. Separate files make each
    // seat's plug-in a library of its own.
    const fs::path copy = Path() / ("seat" + std::to_string(first_seat + static_cast<int>(k)) + ".so");
    std::error_code ec;
    fs::copy_file(bot_files[k], copy, ec);
    if (ec) {
      error = "cannot copy " + bot_files[k] + ": " + ec.message();
      return false;
    }
    files.push_back(copy.string());
  }
  return true;
}

namespace {

// A seat's values after the previous frame, compared with the new ones to catch a death, a frag
// drop and standing still.
struct SeatWatch {
  float x = 0.0f, y = 0.0f;
  int32_t frags = 0;
  uint8_t dead = 0;
  double still = 0.0;  // seconds of game time
};

// This is a volatile sig_atomic_t because StopArenaSoon may run in a signal handler.
// PlayArenaMatch polls it before each frame.
volatile sig_atomic_t g_stop_requested = 0;

}  // namespace

void StopArenaSoon() { g_stop_requested = 1; }

void EndArena() {
  delete Sound;
  Sound = nullptr;
}

bool PlayArenaMatch(const ArenaOptions& o, uint32_t seed, ArenaMatch& match, std::string& error) {
  match = ArenaMatch{};
  if (o.bot_files.empty() || o.idle_seats < 0 || o.idle_seats + static_cast<int32_t>(o.bot_files.size()) > 4) {
    error = "a match needs one to four seats with at least one bot";
    return false;
  }
  for (const std::string& file : o.bot_files) {
    if (!fs::is_regular_file(file)) {
      error = "no plug-in file " + file;
      return false;
    }
  }
  // Reports name each plug-in by its whole path, whatever folder the arena was started from.
  ArenaOptions options = o;
  for (std::string& file : options.bot_files) file = fs::absolute(file).string();

  // Declared first, so that the copies go only after the world has let go of the libraries.
  PlugInCopies copies;
  // Destruction runs in reverse order: the world first, then these handles, then the copy folder,
  // on every return below.
  PlugInLibraries libraries;
  MatchWorld world;
  if (!world.Open(SettingsText(options), options.base_dir, 320, 240, options.with_window)) {
    error = world.error;
    return false;
  }
  std::vector<std::string> files;
  // Copies are numbered from the first bot seat, which comes after the idle seats.
  if (!copies.Files(options.bot_files, options.idle_seats, true, files, error)) return false;
  World->LoadRocket();
  world.SettleClock(o.frame_ms);

  HumanCount = o.idle_seats;
  BotCount = static_cast<int32_t>(o.bot_files.size());
  World->Bots.Files = files;
  World->Bots.CallLimitMs = o.call_limit_ms;
  World->NewMatch();
  // Handles are taken before the check, so libraries that did load are freed even when the check
  // fails.
  for (const auto& bot : World->Bots.Libraries) libraries.handles.push_back(bot->LibraryHandle);
  if (World->Bots.Libraries.size() != files.size() || BotCount == 0) {
    error = "a plug-in was not accepted (it must export GetBotInfo, RegisterDLL and ProcessAI as functions)";
    return false;
  }
  World->Bots.EachSeatOwnLibrary = files.size() > 1;
  SetRandomSeed(seed);

  recording::Recording rec;
  recording::FrameLog frames;
  if (!o.record_file.empty()) {
    rec.header = replay::HeaderOfMatch(*World, o.program_version);
    World->OnMatchFrame = [&frames](const recording::Frame& f) { frames.Add(f); };
  }

  // Each entry is seeded from the starting state, so the first frame is not read as a death or a
  // move.
  std::vector<SeatWatch> watch(static_cast<size_t>(World->Match.LastSeat + 1));
  match.seats.resize(watch.size());
  for (size_t s = 0; s < watch.size(); ++s) {
    const TPlayerRecord& r = World->Match.Seats[s]->Rec;
    watch[s] = {r.X, r.Y, r.Frags, r.Dead, 0.0};
    ArenaSeat& seat = match.seats[s];
    seat.seat = static_cast<int32_t>(s);
    seat.bot = r.IsBot != 0;
    // Bot seats follow the idle ones. With one idle seat, seat 2 takes BotNames[1] and seat 0 is
    // named idle 0.
    seat.name = seat.bot ? BotNames[s - static_cast<size_t>(HumanCount)] : "idle " + std::to_string(s);
  }

  // The bot seats a library flies: all of them when one file flies every bot seat.
  auto seats_of = [&](size_t library) {
    std::vector<int32_t> seats;
    for (size_t k = 0; k < o.bot_files.size(); ++k) {
      if (files.size() == 1 || k == library) seats.push_back(o.idle_seats + static_cast<int32_t>(k));
    }
    return seats;
  };
  const auto started = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
  while (!World->Match.MatchStopped && (o.max_frames == 0 || match.frames < o.max_frames)) {
    if (g_stop_requested) {
      error = "interrupted";
      return false;
    }
    if (!World->Bots.Failure.empty()) {
      match.failure = World->Bots.Failure;
      for (size_t k = 0; k < World->Bots.Libraries.size(); ++k) {
        // Each flagged library overwrites failed_seats, so when several are flagged the seats of
        // the highest-numbered one are kept.
        if (World->Bots.Libraries[k]->Failed) match.failed_seats = seats_of(k);
      }
      break;
    }
    if (o.match_seconds > 0 && elapsed() > o.match_seconds) {
      size_t slowest = 0;
      // The library with the most seconds spent inside its calls is blamed. On a tie the strict
      // comparison keeps the lower index.
      for (size_t k = 1; k < World->Bots.Libraries.size(); ++k) {
        if (World->Bots.Libraries[k]->CallSeconds > World->Bots.Libraries[slowest]->CallSeconds) slowest = k;
      }
      const TBot& bot = *World->Bots.Libraries[slowest];
      std::ostringstream why;
      why.precision(3);
      why << "the match ran past " << o.match_seconds << " s of real time; bot plug-in " << bot.File << " took "
          << bot.CallSeconds << " s of it";
      match.failure = why.str();
      match.failed_seats = seats_of(slowest);
      break;
    }
    // match.frames + 1 is the frame about to be played, so stall_every 100 adds stall_ms before
    // frames 100, 200 and so on.
    const bool stall = o.stall_every > 0 && (match.frames + 1) % o.stall_every == 0;
    world.Frame(o.frame_ms + (stall ? o.stall_ms : 0.0));
    ++match.frames;
    if (o.on_frame) o.on_frame(match.frames);
    // Dt counts hundredths of a second, so a step of 1 adds 0.01 s.
    const double step_seconds = static_cast<double>(World->Match.Dt) / 100.0;
    match.game_seconds += step_seconds;
    for (size_t s = 0; s < watch.size(); ++s) {
      const TPlayerRecord& r = World->Match.Seats[s]->Rec;
      SeatWatch& w = watch[s];
      ArenaSeat& seat = match.seats[s];
      // Only the change from alive to dead counts, so a seat that stays dead for many frames dies
      // once.
      if (r.Dead && !w.dead) {
        ++seat.deaths;
        // Only the ground and the ceiling take frags from the one who dies (three each).
        const bool crash = r.Frags <= w.frags - 3;
        if (crash) ++seat.crashes;
        if (o.events) {
          std::fprintf(o.events,
                       "frame %lld, %.2f s: seat %zu %s at x %.2f y %.2f, heading %.0f, speed %.4f, lives %d\n",
                       static_cast<long long>(match.frames), match.game_seconds, s, crash ? "crashed" : "died", w.x, w.y,
                       static_cast<double>(r.Angle), static_cast<double>(r.Speed), r.Lives);
        }
      }
      // The seat is alive and at exactly last frame's coordinates, so the stretch grows by this
      // step. Any move or death restarts it from zero.
      if (!r.Dead && r.X == w.x && r.Y == w.y) {
        w.still += step_seconds;
        seat.longest_standstill = std::max(seat.longest_standstill, w.still);
      } else {
        w.still = 0.0;
      }
      w.x = r.X;
      w.y = r.Y;
      w.frags = r.Frags;
      w.dead = r.Dead;
    }
  }
  match.wall_seconds = elapsed();
  // The sentence names the library as it was opened: a per-seat copy goes by the file it came from.
  for (size_t k = 0; k < files.size() && !match.failure.empty(); ++k) {
    const std::string& named = files.size() == 1 ? options.bot_files.front() : options.bot_files[k];
    // Replaces every copy path, such as the temporary folder's seat2.so, with the file it came
    // from. The search resumes after the inserted name, so it never rescans it.
    for (size_t at = match.failure.find(files[k]); at != std::string::npos; at = match.failure.find(files[k], at)) {
      match.failure.replace(at, files[k].size(), named);
      at += named.size();
    }
  }

  World->Match.RankSeats();
  for (size_t p = 0; p < watch.size(); ++p) match.place_seat[p] = World->Match.RankSeat[p];
  // A plug-in that failed loses: its seats go to the last places, the others keep their order.
  std::stable_partition(match.place_seat.begin(), match.place_seat.begin() + static_cast<long>(watch.size()),
                        [&](int32_t seat) {
                          return std::find(match.failed_seats.begin(), match.failed_seats.end(), seat) ==
                                 match.failed_seats.end();
                        });
  for (size_t s = 0; s < watch.size(); ++s) {
    match.seats[s].frags = World->Match.Seats[s]->Rec.Frags;
    match.records.push_back(World->Match.Seats[s]->Rec);
  }
  int32_t best = 0;
  for (const ArenaSeat& seat : match.seats) best = std::max(best, seat.frags);
  // Both stay false when the loop ended by the frame cap, a failure or a time overrun without the
  // world stopping the match.
  match.frag_limit_reached = World->Match.MatchStopped && best >= World->Match.MatchFragLimit;
  match.time_ran_out = World->Match.MatchStopped && !match.frag_limit_reached && World->Match.TimeLeft <= 0.0f;
  match.items.assign(World->Match.Items.begin(), World->Match.Items.begin() + World->Match.ItemCount);
  match.seed_after = RandomSeed();
  if (!o.record_file.empty()) {
    World->OnMatchFrame = nullptr;
    for (size_t s = 0; s < watch.size() && s < rec.header.seats.size(); ++s) rec.header.seats[s].name = match.seats[s].name;
    // CheckRecordedMatch compares a replay against this digest and these places. A failed save
    // fails the call even though the match was played.
    rec.final_digest = World->Match.StateDigest();
    rec.final_places.assign(match.place_seat.begin(), match.place_seat.begin() + static_cast<long>(watch.size()));
    if (!recording::Save(o.record_file, rec, frames, error)) return false;
  }
  return true;
}

bool CheckRecordedMatch(const std::string& file, const std::string& base_dir, const std::string& program_version,
                        std::string& report, std::string& error) {
  const std::optional<recording::Recording> loaded = recording::Load(file, error);
  if (!loaded) return false;
  ReplayWorld replay;
  if (!replay.Open(*loaded, base_dir, program_version, 320, 240, false, false, error)) {
    error = file + ": " + error;
    return false;
  }
  // All the replaying happens in these Step calls, and the loop ends when Step returns false.
  while (replay.Step()) {
  }
  std::ostringstream line;
  line << file << ": " << replay.FramesPlayed() << " frames replayed, " << std::fixed << std::setprecision(2)
       << replay.TotalSeconds() << " s of match time";
  // The report is set before the comparison, so the caller can print it on a mismatch too.
  report = line.str();
  std::string why;
  if (!replay.EndsAsRecorded(why)) {
    error = file + ": " + why + " (" + std::to_string(replay.FramesPlayed()) + " frames)";
    return false;
  }
  return true;
}
