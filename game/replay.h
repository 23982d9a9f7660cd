// replay.h: a world's matches as recordings (game/recording.h): the header of a match as it
// begins, keeping the player's last matches, and playing a recording back in a world at the
// player's pace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/recording.h"
#include "platform/settings_table.h"

class TWorld;

namespace replay {

// What a recording needs to know of the match `world` has just begun (after NewMatch, before its
// first frame): the settings, seats, seed, tick carry and the state the match inherited.
recording::Header HeaderOfMatch(const TWorld& world, const std::string& program_version);
// Completes a recording from the match as it stands after its last recorded frame.
void CloseRecording(TWorld& world, recording::Recording& rec);

// What keeps this program (`program_version`) from playing a recording, in a phrase; empty when it
// can. Another version may play a match otherwise. A recording may come from anyone: its model
// names become paths, so they must be plain names, and a frame step that no game could have taken
// (not a number, negative, or longer than an hour), or a day of them, would hang the replay.
// Callers check before a world is built from the recording, whose model names it reads.
std::string PlayProblem(const recording::Recording& rec, const std::string& program_version);

// The settings a replay's world is built from: the recorded match's seats, models, names, limits,
// collisions and graphics over the player's own screen and sound settings; no device is read.
platform::GameSettings SettingsForReplay(const recording::Header& header, platform::GameSettings own);

// Puts `world`, built from SettingsForReplay, at the start of the recorded match: the seats
// without plug-ins, the state the match inherited, the random generator and the tick carry.
// False, with a phrase in `why`, when PlayProblem finds one or the recording was made with other
// models than the world's.
// `with_plugins`: the bot seats are flown by the plug-ins found (a network match's host), which
// must take every one of them; otherwise nobody flies them and their keys come with the frames.
bool StartRecordedMatch(TWorld& world, const recording::Recording& rec, const std::string& program_version,
                        std::string& why, bool with_plugins = false);
// After the last frame: true when the match ended in the recorded state and places; otherwise a
// phrase in `why`.
bool EndsAsRecorded(TWorld& world, const recording::Recording& rec, std::string& why);

// Keeps the player's matches: each one from its start until it ends, or until the next starts or
// the game closes, in a file of its own in `folder`, which keeps the `keep` newest.
class MatchRecorder {
 public:
  MatchRecorder(std::string folder, size_t keep, std::string program_version);
  // Starts recording the match `world` has just begun (Finish the one before first: a new match
  // replaces its state). Sets the world's OnMatchFrame.
  void Begin(TWorld& world);
  // Writes the match recorded so far (one of no frames is dropped) and records nothing more until
  // the next Begin.
  void Finish(TWorld& world);
  // The last file written, and the last failure (one line naming the file); the game plays on
  // either way.
  const std::string& LastFile() const { return last_file_; }
  const std::string& LastError() const { return last_error_; }

 private:
  void Frame(TWorld& world, const recording::Frame& frame);
  void RemoveOldest();

  std::string folder_;
  size_t keep_;
  std::string version_;
  bool active_ = false;
  recording::Recording rec_;  // the header; the frames are in log_
  recording::FrameLog log_;
  std::string last_file_;
  std::string last_error_;
};

// A recording played back in a world at the player's pace: paused, or at a speed from half to
// four times the recorded one. Each Pass runs the frames due by then; while paused or after the
// last frame it draws the match standing still, changing nothing in it.
class ReplayPlayer {
 public:
  // `world` must be at the recording's start (StartRecordedMatch); `now_ms` is the real time now.
  ReplayPlayer(TWorld& world, const recording::Recording& rec, uint32_t now_ms);
  // Runs the frames due by `now_ms`, or draws the match standing still when none is.
  void Pass(uint32_t now_ms);
  void TogglePause();
  void Faster();
  void Slower();
  bool Paused() const { return paused_; }
  // 0.5, 1, 2 or 4.
  double Speed() const;
  bool Ended() const { return next_ >= rec_.frames.size(); }
  // Once ended: whether the match ended as recorded, and if not, how it did not.
  bool EndedAsRecorded() const { return matched_; }
  const std::string& Mismatch() const { return mismatch_; }
  size_t FramesPlayed() const { return next_; }
  // The line the HUD shows under the seats' rows (Windows-1251).
  std::string HudLine() const;

 private:
  void RunFrame(const recording::Frame& frame);
  void UpdateHudLine();

  TWorld& world_;
  const recording::Recording& rec_;
  size_t next_ = 0;
  int speed_step_ = 1;  // index into the speeds
  bool paused_ = false;
  uint32_t last_now_ = 0;
  // Recorded time the player may have reached by now, and that of the frames played, in ms.
  double due_ms_ = 0.0;
  double played_ms_ = 0.0;
  recording::Frame still_;
  bool checked_ = false;
  bool matched_ = false;
  std::string mismatch_;
};

}  // namespace replay
