// match_state.cpp: see match_state.h.
#include "game/match_state.h"

#include <cstring>
#include <type_traits>

#include "game/match.h"
#include "game/random.h"
#include "game/sound.h"

namespace {

// The match's own fields, in one block.
struct Fields {
  // The order of these fields must match the positional initializer in SaveMatchState, since it
  // fills them in order. Reordering one side alone would silently swap values of the same type.
  int32_t last_seat, last_bot, ticks, graphics, frag_limit, item_count;
  float dt, bonus_timer;
  double tick_fraction, time_left;
  uint8_t stopped, collisions, show_places;
  std::array<TItemRecord, KX_ITEM_CAPACITY> items;
  TClouds clouds;
  std::array<int32_t, 4> rank_seat, rank_frags;
  uint32_t random;
};

// One of these per seat is written after Fields, in seat order, and LoadMatchState walks Seats in
// that same order.
struct Seat {
  TPlayerRecord rec;
  TPlayer::Carried carried;
};

using Slots = std::array<platform::AudioChannel, TSound::kChannelSlots>;

// Put and Take copy raw bytes with append and memcpy, which is only well defined for trivially
// copyable types.
static_assert(std::is_trivially_copyable_v<Fields> && std::is_trivially_copyable_v<Seat>);

template <class T>
void Put(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T>
void Take(std::string_view& in, T& value) {
  // This does not check the remaining length; LoadMatchState checks the whole size once before its
  // first Take of Fields.
  std::memcpy(&value, in.data(), sizeof value);
  in.remove_prefix(sizeof value);
}

}  // namespace

std::string SaveMatchState(const TMatch& match) {
  std::string out;
  // The seat count goes first so that a load can refuse bytes saved from a match with another
  // number of seats.
  const auto seats = static_cast<uint32_t>(match.Seats.size());
  Put(out, seats);
  Fields f{match.LastSeat, match.LastBot, match.Ticks, match.Graphics, match.MatchFragLimit, match.ItemCount,
           match.Dt, match.BonusTimer, match.TickCarry(), match.TimeLeft, match.MatchStopped, match.Collisions,
           match.ShowPlaces, match.Items, match.Clouds, match.RankSeat, match.RankFrags, RandomSeed()};
  Put(out, f);
  for (const auto& seat : match.Seats) Put(out, Seat{seat->Rec, seat->CarriedState()});
  // Without a sound player, zeroed slots are written so the state keeps its fixed size and a
  // load's length check still holds.
  Put(out, match.Media.Sound ? match.Media.Sound->Channels : Slots{});
  return out;
}

bool LoadMatchState(TMatch& match, std::string_view state) {
  uint32_t seats = 0;
  if (state.size() < sizeof seats) return false;
  Take(state, seats);
  // The length must match exactly. For example, with 2 seats the rest must be sizeof(Fields) + 2 *
  // sizeof(Seat) + sizeof(Slots). This check comes before any assignment, which is what keeps a
  // refused match untouched.
  if (seats != match.Seats.size() || state.size() != sizeof(Fields) + seats * sizeof(Seat) + sizeof(Slots)) return false;
  Fields f{};
  Take(state, f);
  match.LastSeat = f.last_seat;
  match.LastBot = f.last_bot;
  match.Ticks = f.ticks;
  match.Graphics = f.graphics;
  match.MatchFragLimit = f.frag_limit;
  match.ItemCount = f.item_count;
  match.Dt = f.dt;
  match.BonusTimer = f.bonus_timer;
  match.SetTickCarry(f.tick_fraction);
  match.TimeLeft = f.time_left;
  match.MatchStopped = f.stopped;
  match.Collisions = f.collisions;
  match.ShowPlaces = f.show_places;
  match.Items = f.items;
  match.Clouds = f.clouds;
  match.RankSeat = f.rank_seat;
  match.RankFrags = f.rank_frags;
  // Restores the generator value that RandomSeed() returned at save time.
  SetRandomSeed(f.random);
  for (auto& seat : match.Seats) {
    Seat s{};
    Take(state, s);
    seat->Rec = s.rec;
    seat->RestoreCarried(s.carried);
  }
  Slots slots{};
  Take(state, slots);
  // Without a sound player the saved slots are read and dropped.
  if (match.Media.Sound) match.Media.Sound->Channels = slots;
  return true;
}
