// match.cpp: starting and ending a match, the field between the seats, and the bonuses lying on
// the ground.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <memory>
#include <string>

#include "assets/unit3ds.h"
#include "game/arith.h"
#include "game/display_lists.h"
#include "game/field.h"
#include "game/match.h"
#include "game/random.h"
#include "game/recording.h"
#include "game/sound.h"
#include "game/texture_slots.h"
#include "gl/fill_probe.h"
#include "platform/settings_table.h"

namespace {

struct SeatStart {
  int32_t direction;
  float x;
  float angle;
  int32_t color;  // 0x00BBGGRR
};

// Seats 0 and 2 start at the left facing right, 1 and 3 at the right facing left, all on the
// ground. Seat 2's x depends on how many seats there are (see NewMatch).
constexpr SeatStart kSeatStarts[4] = {
    {1, -4.0f, 0.0f, 0x0000FF},
    {-1, 4.0f, 180.0f, 0x008000},
    {1, -1.5f, 0.0f, 0xFF0000},
    {-1, 1.5f, 180.0f, 0x00FFFF},
};

}  // namespace

void TMatch::PlaceSeats(int32_t humans, int32_t bots, const std::array<std::string, 4>& model_files) {
  // The models are read afresh below: their objects, and so the lists made of them, go.
  Media.Lists->ForgetObjects();
  for (size_t i = 0; i < AircraftModels.size(); ++i) {
    if (!AircraftModels[i]) AircraftModels[i] = std::make_unique<T3DModel>();
    AircraftModels[i]->LoadFromFile(model_files[i]);
  }
  Seats.clear();
  LastBot = bots - 1;
  LastSeat = LastBot + humans;
  Seats.resize(static_cast<size_t>(LastSeat + 1));
  for (int32_t j = 0; j <= LastSeat; ++j) {
    const SeatStart& start = kSeatStarts[j];
    float x = start.x;
    // Seat 2 takes the middle of the field only in small matches; the count weighs bots twice.
    // Kept: it is where players of every seat mix have always found that aircraft.
    if (j == 2 && LastSeat + LastBot + 1 <= 2) x = 0.0f;
    Seats[static_cast<size_t>(j)] = std::make_unique<TPlayer>(*this, start.direction, x, field::kGroundY, start.angle,
                                                              start.angle, start.color, j);
    if (j >= humans) Seats[static_cast<size_t>(j)]->Rec.IsBot = 1;
  }
}

void TMatch::DropBotSeats(int32_t humans) {
  LastBot = -1;
  LastSeat = humans - 1;
  Seats.resize(static_cast<size_t>(LastSeat + 1));
}

void TMatch::Begin(int32_t frag_limit, int32_t time_limit) {
  MatchStopped = 0;
  Clouds.Empty();
  MatchFragLimit = frag_limit;
  TimeLeft = time_limit;
  ShowPlaces = 0;
  Media.Sound->Restart();
}

void TMatch::StepField() {
  if (MatchStopped) return;
  // The sky fills up one cloud a tick of game time, one a frame at the tuned rate.
  const int32_t clouds = Graphics == platform::kGraphLow ? 2 : 7;
  for (int32_t tick = 0; tick < Ticks && Clouds.Count < clouds; ++tick) Clouds.AddCloud();
  Clouds.Move(Dt);
  // Counted in double: a float would take off each small step rounded to the float's grain at
  // 60000, and a ten-minute match at 1000 frames a second would end a second late.
  if (TimeLeft > 0.0) {
    TimeLeft -= Dt;
    if (TimeLeft <= 0.0) {
      TimeLeft = 0.0;
      EndMatch();
    }
  }
  PlaceBonus();
}

void TMatch::EndMatch() {
  MatchStopped = 1;
  ShowPlaces = 1;
  RankSeats();
}

void TMatch::RankSeats() {
  const int32_t count = std::min<int32_t>(LastSeat + 1, static_cast<int32_t>(RankSeat.size()));
  for (int32_t i = 0; i < count; ++i) {
    RankSeat[i] = i;
    RankFrags[i] = Seats[static_cast<size_t>(i)] ? Seats[static_cast<size_t>(i)]->Rec.Frags : 0;
  }
  // Neighbours are exchanged only for strictly more frags, which is what keeps ties in seat order.
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (int32_t i = 0; i + 1 < count; ++i) {
      if (RankFrags[i + 1] > RankFrags[i]) {
        std::swap(RankFrags[i], RankFrags[i + 1]);
        std::swap(RankSeat[i], RankSeat[i + 1]);
        exchanged = true;
      }
    }
  }
}

void TMatch::RemoveItem(int32_t index) {
  if (index < 0 || index >= ItemCount) return;
  std::copy(Items.begin() + index + 1, Items.begin() + ItemCount, Items.begin() + index);
  --ItemCount;
}

void TMatch::PlaceBonus() {
  BonusTimer -= Dt;
  if (BonusTimer > 0.0f) return;
  // What the step overran counts towards the next period.
  BonusTimer += static_cast<float>(2000 + Random(2000));
  // With ten on the ground this chance is lost: the next one comes a full period later. Kept, like
  // the mix below: it is the rate and mix of bonuses the game is balanced on.
  if (ItemCount >= KX_ITEMS_ON_GROUND_MAX) return;
  TItemRecord& item = Items[static_cast<size_t>(ItemCount)];
  const int32_t r = kx::Round(Random() * 100.0);
  // The rounded draw makes 0 and 100 half as likely as the others; 100 completes kind 8's range.
  if (r <= 9) {
    item.Kind = KX_BONUS_SPEED;
  } else if (r <= 19) {
    item.Kind = KX_BONUS_SHIELD;
  } else if (r <= 29) {
    item.Kind = KX_BONUS_RAPID_FIRE;
  } else if (r <= 39) {
    item.Kind = KX_BONUS_MINES;
  } else if (r <= 49) {
    item.Kind = KX_BONUS_SWORD;
  } else if (r <= 64) {
    item.Kind = KX_BONUS_ROCKETS;
  } else if (r <= 74) {
    item.Kind = KX_BONUS_TELEPORT;
  } else if (r <= 89) {
    item.Kind = KX_BONUS_REPAIR;
  } else {
    item.Kind = KX_BONUS_LANDING;
  }
  item.Lifetime = 1000;
  item.X = static_cast<float>(Random() * 8.0 - 4.0);
  item.Y = field::kGroundY;
  item.Reserved8 = 0.0f;
  item.Reserved12 = 0.0f;
  item.Spin = 0.0f;
  ++ItemCount;
}

// A bonus ball is about 30 pixels across at 640x480. Twenty segments keep its outline within a
// fifth of a pixel of the true circle there (still under half a pixel at 1080 lines), at a quarter
// of the triangles forty made; only the picture's stripes shift by a pixel here and there.
constexpr int kBonusSegments = 20;

void TMatch::DrawItems(int32_t background_count) {
  // From the end, so that removing one leaves the indices still to visit valid.
  for (int32_t i = ItemCount - 1; i >= 0; --i) {
    TItemRecord& item = Items[static_cast<size_t>(i)];
    glBindTexture(GL_TEXTURE_2D, Media.TextureAt(slots::Bonus(item.Kind, background_count)));
    glColor3ub(255, 255, 255);
    glLoadIdentity();
    glTranslatef(item.X, item.Y, field::kPlaneDepth);
    glRotatef(90.0f, -1.0f, 0.0f, 0.0f);
    glRotatef(item.Spin, 0.0f, 0.0f, -1.0f);
    {
      // Lit, so smooth; but opaque, as their pictures are loaded without a key, so drawn without
      // blending: over the game's blend (source alpha, one minus source alpha) the same pixels.
      const fill_probe::Scope probe(fill_probe::Part::kBonuses);
      glDisable(GL_BLEND);
      Media.Lists->DrawSphere(0.2, kBonusSegments, kBonusSegments, true);
      glEnable(GL_BLEND);
    }
    item.Spin += static_cast<float>(Ticks);
    if (item.Spin >= 360.0f) item.Spin -= 360.0f;
    if (!MatchStopped) item.Lifetime -= Ticks;
    if (item.Lifetime < 1) RemoveItem(i);
  }
}

uint64_t TMatch::StateDigest() const {
  uint64_t d = recording::Fnv1a(nullptr, 0);
  auto add = [&d](const void* data, size_t size) { d = recording::Fnv1a(data, size, d); };
  for (const auto& seat : Seats) add(&seat->Rec, sizeof seat->Rec);
  add(&ItemCount, sizeof ItemCount);
  add(Items.data(), sizeof(TItemRecord) * static_cast<size_t>(std::clamp(ItemCount, 0, KX_ITEM_CAPACITY)));
  add(&Clouds.Count, sizeof Clouds.Count);
  for (int32_t c = 0; c < Clouds.Count; ++c) add(&Clouds.CloudList[static_cast<size_t>(c)], sizeof Clouds.CloudList[0]);
  const uint32_t seed = RandomSeed();
  add(&seed, sizeof seed);
  return d;
}
