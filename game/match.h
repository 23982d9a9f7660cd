// match.h: one match: its seats and what lies between them (the bonuses on the ground, the clouds,
// the time and frag limits) and the rules that join them: contacts, bonuses and the end.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/clouds.h"
#include "game/player.h"
#include "kestrix_bot.h"

// The world keeps one TMatch for the whole run and starts it again for each new match. What a new
// match does not reset (the bonuses still on the ground, their timer, the collisions setting)
// carries over from the last one, as players have always seen it.
class TMatch final : public TMatchContext {
 public:
  // The first half of starting a match: drops the display lists of the last match's models, reads
  // the seats' models (`model_files`, one per seat) and puts `humans` human seats and then `bots`
  // bot seats at their starts. The plug-ins that fly the bot seats are the caller's business; they
  // may already read the seats' records.
  void PlaceSeats(int32_t humans, int32_t bots, const std::array<std::string, 4>& model_files);
  // With no plug-in to fly them, the bot seats leave the match.
  void DropBotSeats(int32_t humans);
  // The second half: the clock runs, the sky clears, the limits are set and every sound slot is free.
  void Begin(int32_t frag_limit, int32_t time_limit);

  // The part of a game frame after the seats moved: clouds, the time limit and the next bonus.
  void StepField();
  void EndMatch() override;
  void UpdateContacts() override;
  // Removes bonus `index`; the later ones move forward, keeping their order.
  void RemoveItem(int32_t index);
  // Counts the bonus timer down by the frame step and places a bonus when it runs out.
  void PlaceBonus();
  // Draws, turns and ages the bonuses on the ground, last first. The bonus pictures follow the
  // `background_count` sky pictures in the texture set.
  void DrawItems(int32_t background_count);
  // Orders seats 0 to LastSeat by frags, most first, into RankSeat and RankFrags; equal frags
  // keep the lower seat first.
  void RankSeats();
  // FNV-1a of everything a frame changes that a replay or a bot could see: every seat's record
  // (with its projectiles and debris), the bonuses on the ground, the clouds and the random
  // generator's state. Two runs of a match are the same match while their digests agree.
  uint64_t StateDigest() const;

  int32_t LastBot = 0;
  uint8_t Collisions = 0;
  uint8_t ShowPlaces = 0;
  double TimeLeft = 0.0;  // ticks; plug-ins and the HUD see it as a float
  float BonusTimer = 0.0f;
  std::array<TItemRecord, KX_ITEM_CAPACITY> Items{};
  int32_t ItemCount = 0;
  TClouds Clouds;
  // The places at the end: the seat of each place and its frags.
  std::array<int32_t, 4> RankSeat{};
  std::array<int32_t, 4> RankFrags{};
};
