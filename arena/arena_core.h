// arena_core.h: whole matches between bot plug-ins, played by the game's own world frame by frame
// with a substituted clock, keyboard and foreground, and measured as they go.
//
// The core does not choose the GL library: the arena program links it against the no-op stand-in
// with a context that is never made; tests link it against the real GL with SDL's offscreen driver,
// to show both give the same records.
#pragma once

#include <array>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kestrix_bot.h"
#include "platform/library.h"

struct ArenaOptions {
  std::string base_dir;              // the game's data folder, linked in as base/
  int32_t idle_seats = 0;            // seats nobody flies, before the bot seats
  std::vector<std::string> bot_files;  // one plug-in file per bot seat, in seat order
  int32_t time_limit = 60000;        // ticks; a hundredth of a second each
  int32_t frag_limit = 50;
  int32_t graphics = 1;
  bool collisions = true;
  int64_t max_frames = 0;            // 0: as many as the limits need
  // Real time between frames. The default, 10, is the rate the game is tuned at (Dt = 1); other
  // steps show how a bot fares on a faster or slower machine.
  double frame_ms = 10.0;
  // A stall of stall_ms more before every stall_every-th frame of a match (0: none), as a real
  // machine has them: the frame step spreads each over the frames after it.
  double stall_ms = 0.0;
  int64_t stall_every = 0;
  bool with_window = false;          // a real window and GL context (tests with the real GL)
  // A plug-in call that runs longer than this is hung (0: no limit), and a match that takes longer
  // than match_seconds of real time (0: no limit) is stopped; either way the match is lost by the
  // plug-in to blame.
  unsigned call_limit_ms = 1000;
  double match_seconds = 300.0;
  // When set, called after every frame with the frame's number (from 1), the world as the frame
  // left it: for records kept frame by frame.
  std::function<void(int64_t frame)> on_frame;
  std::FILE* events = nullptr;       // when set, every death is written here as it happens
  // When set, the match is recorded to this file (docs/recording.md), with program_version.
  std::string record_file;
  std::string program_version;
};

struct ArenaSeat {
  int32_t seat = 0;
  bool bot = false;
  std::string name;
  int32_t frags = 0;
  int32_t deaths = 0;
  int32_t crashes = 0;  // into the ground or the ceiling
  // The longest stretch of game time, in seconds, in which the seat was alive and did not move.
  double longest_standstill = 0.0;
};

struct ArenaMatch {
  int64_t frames = 0;
  double game_seconds = 0.0;  // the sum of the frame steps, a hundredth of a second per tick
  bool frag_limit_reached = false;
  bool time_ran_out = false;
  std::vector<ArenaSeat> seats;
  std::array<int32_t, 4> place_seat{};  // seat of each place, best first
  std::vector<TPlayerRecord> records;   // at the end
  std::vector<TItemRecord> items;       // on the ground at the end
  uint32_t seed_after = 0;
  double wall_seconds = 0.0;
  // When a plug-in crashed, hung, wrote out of bounds or ran the match past its time: what
  // happened, and the bot seats it flew, which take the last places.
  std::string failure;
  std::vector<int32_t> failed_seats;
};

// Closes a match's plug-in libraries once the world that called them is gone, so that a thousand
// matches do not keep a thousand copies mapped. Declared before the world, so it runs after the
// world's end.
struct PlugInLibraries {
  std::vector<platform::LibraryHandle> handles;
  PlugInLibraries() = default;
  PlugInLibraries(const PlugInLibraries&) = delete;
  PlugInLibraries& operator=(const PlugInLibraries&) = delete;
  ~PlugInLibraries();
};

// What a match's scan opens for its bot seats, in seat order: the one file when every bot seat
// names it (and `one_for_all`), otherwise a copy of each seat's plug-in in a folder of the match's
// own, so that each is a library of its own. The folder goes, with everything in it, with the object.
class PlugInCopies {
 public:
  PlugInCopies() = default;
  PlugInCopies(const PlugInCopies&) = delete;
  PlugInCopies& operator=(const PlugInCopies&) = delete;
  ~PlugInCopies();
  bool Files(const std::vector<std::string>& bot_files, int first_seat, bool one_for_all,
             std::vector<std::string>& files, std::string& error);

 private:
  const std::filesystem::path& Path();
  std::filesystem::path path_;
};

// Asks a match in progress to stop after its current frame (PlayArenaMatch then fails with
// "interrupted", its temporary folder removed as on every other way out). Safe in a signal handler.
void StopArenaSoon();

// Closes the sound output the matches shared and frees what it held; for the end of the program.
void EndArena();

// Plays one match from `seed` in a world of its own. False, with a reason in `error`, when the
// world cannot be built or no bot plug-in is accepted. A plug-in that fails during the match ends
// it, lost by that plug-in (see ArenaMatch::failure); that is still a played match.
bool PlayArenaMatch(const ArenaOptions& options, uint32_t seed, ArenaMatch& match, std::string& error);

// Plays a recorded match again from its file, without plug-ins, and checks it ends as recorded:
// the same state digest and places. `program_version` is this program's; a recording made by
// another version, or with other models than those in `base_dir`, is refused. True when the
// replay matched; otherwise `error` is one line saying how it did not.
bool CheckRecordedMatch(const std::string& file, const std::string& base_dir, const std::string& program_version,
                        std::string& report, std::string& error);
