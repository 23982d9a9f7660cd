// match_world.h: a whole game world in a process of its own making (the arena, a test, a
// benchmark), stepped frame by frame with a substituted clock, keyboard and foreground, built from
// a settings text of the caller's choosing and the game's data where it lies.
// It takes no GL library of its own: the program links either the real one or the no-op stand-in.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "platform/keyboard.h"
#include "platform/settings_table.h"

class MatchWorld {
 public:
  // Opens the window and builds the world (the world's constructor needs a GL context: the
  // process runs with SDL's offscreen driver) from `settings_text`, read as the game reads
  // kestrix.ini, with `base_dir` as its data. `plugin_dir`, when given, is scanned for bot
  // plug-ins at each new match as the game scans its folder. Returns false, with a reason in
  // `error`, when something is missing.
  // Without `window`, no window is made: for programs linked against the no-op GL stand-in.
  bool Open(const std::string& settings_text, const std::filesystem::path& base_dir, int width = 320,
            int height = 240, bool window = true, const std::filesystem::path& plugin_dir = {});
  // The same from settings already read.
  bool Open(const platform::GameSettings& settings, const std::filesystem::path& base_dir, int width, int height,
            bool window, const std::filesystem::path& plugin_dir = {});
  ~MatchWorld();

  // Starts a match with these seat counts, the random generator at `seed`.
  void StartMatch(int32_t humans, int32_t bots, uint32_t seed);
  // One frame `milliseconds` after the last (any fraction: the clock the world reads counts whole
  // milliseconds, as the real one does), with these virtual-key codes held.
  void Frame(double milliseconds, const std::set<uint8_t>& held = {});

  // Runs the menu at one frame every `milliseconds` until the frame step has settled, as it has by
  // the time a player starts a match from the menu: the first frames after the world is made
  // measure from its making and run short.
  void SettleClock(double milliseconds);

  // Loads the rocket's model and the texture set as the game does after its first activation; the
  // world stays on the menu.
  void LoadTextures();

  std::string error;
  int width = 0;
  int height = 0;
  uint32_t now = 5000000;  // what the world's clock reads

 private:
  double since_start_ = 0.0;  // real milliseconds since `now` was first read, with their fraction
  std::set<uint8_t> held_;
  bool opened_ = false;
};
