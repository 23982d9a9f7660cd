// digest_match.h: a stand-in for the match that network tests and benchmarks keep in step. Its
// state is a digest of every frame's controls in order, so any frame run with other controls, or in
// another order, or once too often, leaves another state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/frame_sync.h"

class DigestMatch final : public net::SyncedMatch {
 public:
  void Step(const std::vector<net::SeatInput>& seats, bool) override {
    for (const net::SeatInput& s : seats) {
      Mix(s.controls);
      Mix(s.pad_y);
      Mix(s.bot_keys[0]);
    }
    Mix(frames_++);
  }
  std::string Save() const override { return std::to_string(digest_) + "/" + std::to_string(frames_); }
  void Load(const std::string& state) override {
    const size_t slash = state.find('/');
    digest_ = std::stoull(state.substr(0, slash));
    frames_ = std::stoull(state.substr(slash + 1));
  }
  uint64_t digest() const { return digest_; }
  // Sets this match apart from the others', as a peer whose match went its own way.
  void Nudge() { digest_ ^= 1; }

 private:
  void Mix(uint64_t v) {
    for (int i = 0; i < 8; ++i) digest_ = (digest_ ^ ((v >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
  }
  uint64_t digest_ = 0xCBF29CE484222325ull, frames_ = 0;
};
