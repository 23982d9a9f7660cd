// replay.cpp: see replay.h.
#include "game/screens.h"
#include "game/replay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "game/globals.h"
#include "game/random.h"
#include "game/sound.h"
#include "game/world.h"
#include "platform/text_codec.h"

namespace replay {
namespace {

namespace fs = std::filesystem;

// Indexed by speed_step_, which starts at 1 (normal speed); Faster and Slower keep the index
// within 0 to 3, and HudLine shows the 0.5 entry as "1/2".
constexpr std::array<double, 4> kSpeeds = {0.5, 1.0, 2.0, 4.0};
// A slow machine at four times the speed still answers the keys: beyond this many frames in one
// pass the replay falls behind the clock rather than trying to catch up.
constexpr int kMostFramesPerPass = 16;
// A stall (the window dragged, the machine busy) is not made up for at once.
constexpr uint32_t kLongestPassMs = 250;
// An hour in ticks: the game's clock restarts after it was suspended, so no real step comes near.
constexpr float kLongestStep = 360000.0f;
// One day in ticks: 24 × 360000 = 8,640,000. PlayProblem refuses a recording whose steps add up to
// more than this.
constexpr double kLongestMatch = 24.0 * kLongestStep;

// The size is cast to int32_t unchecked; every caller compares it with kMaxSeats or clamps it
// before indexing.
int32_t SeatCount(const recording::Header& h) { return static_cast<int32_t>(h.seats.size()); }

// Turns away the empty name, any name starting with a dot (".", "..", "../x"), any slash or
// backslash ("a/b"), and an embedded NUL, so a model name can only name an entry directly inside
// its folder.
bool PlainName(const std::string& name) {
  return !name.empty() && name.front() != '.' && name.find_first_of("/\\") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// The length test needs more than the 6 + 4 characters of prefix and suffix, so "match-.kxr"
// itself is refused and the suffix compare never reads before the start of the name.
bool IsRecordingName(const std::string& name) {
  return name.size() > 10 && name.rfind("match-", 0) == 0 && name.compare(name.size() - 4, 4, ".kxr") == 0;
}

// A folder that is missing or cannot be read yields whatever was listed so far, possibly nothing.
// The timestamped names make this sort oldest first, which RemoveOldest and NewFileName rely on.
std::vector<std::string> RecordingNames(const fs::path& folder) {
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsRecordingName(name) && it->is_regular_file(ec)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// match-YYYYMMDD-HHMMSS[_nn].kxr: a new name sorts after every recording in the folder, so the
// oldest go first ('_' sorts after '.', so a second match in the same second comes after the
// first).
std::string NewFileName(const fs::path& folder) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Local time, through the POSIX localtime_r, so the stamp follows the machine's clock and time
  // zone.
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::vector<std::string> names = RecordingNames(folder);
  std::string name = std::string("match-") + stamp + ".kxr";
  // When the plain stamp is not past the newest name, _02, _03 and so on are tried in turn,
  // stopping after _99. Example: if "match-<stamp>.kxr" already exists, the first candidate equals
  // it, and "_02" then sorts after it.
  for (unsigned n = 2; n < 100 && !names.empty() && name <= names.back(); ++n) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "_%02u", n % 100u);
    name = std::string("match-") + stamp + suffix + ".kxr";
  }
  return (folder / name).string();
}

}  // namespace

// Bot names are indexed by (s - HumanCount) & 3, which keeps the index in 0..3. A seat with no
// seat object is recorded as not a bot.
recording::Header HeaderOfMatch(const TWorld& world, const std::string& program_version) {
  const TMatch& m = world.Match;
  recording::Header h;
  h.program_version = program_version;
  h.collisions = m.Collisions != 0;
  h.graphics = m.Graphics;
  h.time_limit = world.TimeLimitSetting;
  h.frag_limit = world.FragLimitSetting;
  // Read here, after NewMatch and before the first frame, so the replay starts its generator where
  // the recorded frames did.
  h.seed = RandomSeed();
  h.tick_fraction = m.TickCarry();
  h.humans = HumanCount;
  for (int32_t s = 0; s <= m.LastSeat && s < recording::kMaxSeats; ++s) {
    const size_t i = static_cast<size_t>(s);
    const bool bot = m.Seats[i] && m.Seats[i]->Rec.IsBot != 0;
    const std::string& name = s < HumanCount ? PlayerNames[i] : BotNames[static_cast<size_t>(s - HumanCount) & 3];
    h.seats.push_back({name, world.ModelNames[i], bot});
  }
  h.content_digest = world.ContentDigest();
  h.bonus_timer = m.BonusTimer;
  // The count is clamped, so a negative ItemCount copies nothing and an oversized one copies only
  // KX_ITEM_CAPACITY items.
  h.items.assign(m.Items.begin(), m.Items.begin() + std::clamp(m.ItemCount, 0, KX_ITEM_CAPACITY));
  h.sky = world.BackgroundIndex;
  h.sky_clock = world.BackgroundClock;
  return h;
}

void CloseRecording(TWorld& world, recording::Recording& rec) {
  // The digest is taken before RankSeats. EndsAsRecorded goes through this same function, so both
  // sides are measured in the same order.
  rec.final_digest = world.Match.StateDigest();
  // The places as the match stands: only a match that ended has ranked them.
  world.Match.RankSeats();
  const int32_t seats = std::clamp(world.Match.LastSeat + 1, 0, recording::kMaxSeats);
  // Places for LastSeat + 1 seats, clamped to 0..kMaxSeats.
  rec.final_places.assign(world.Match.RankSeat.begin(), world.Match.RankSeat.begin() + seats);
}

// Checks run in order and the first failure's phrase is returned. The version is compared as an
// exact string.
std::string PlayProblem(const recording::Recording& rec, const std::string& program_version) {
  const recording::Header& h = rec.header;
  if (h.program_version != program_version) {
    return "recorded by version " + h.program_version + ", this is " + program_version;
  }
  const int32_t seats = SeatCount(h);
  if (seats < 1 || seats > recording::kMaxSeats || h.humans < 0 || h.humans > seats) {
    return "the recording cannot be played: its seats cannot be played";
  }
  if (h.graphics < platform::kGraphLow || h.graphics > platform::kMaxGraph) {
    return "the recording cannot be played: its graphics level cannot be played";
  }
  for (const recording::Seat& seat : h.seats) {
    if (!PlainName(seat.model)) return "the recording cannot be played: a seat's model is not a plain name";
  }
  double ticks = 0.0;
  for (size_t i = 0; i < rec.frames.size(); ++i) {
    const float dt = rec.frames[i].dt;
    // Written as a negated range test so that a NaN step, for which every comparison is false, is
    // refused too, as is an infinite one.
    if (!(dt >= 0.0f && dt <= kLongestStep)) {
      return "the recording cannot be played: frame " + std::to_string(i + 1) + " has a step no game takes";
    }
    // Each step is at most 360000, so the double sum cannot overflow. Twenty-five one-hour frames
    // sum to 9,000,000 and are refused by the next check.
    ticks += dt;
  }
  if (ticks > kLongestMatch) return "the recording cannot be played: it lasts longer than a day";
  return {};
}

// The clamps keep a bad header from indexing past the settings arrays. For example, humans 5 with
// 3 seats gives 3 players and 0 bots.
platform::GameSettings SettingsForReplay(const recording::Header& h, platform::GameSettings own) {
  platform::GameSettings s = std::move(own);
  s.collisions = h.collisions;
  s.graph = std::clamp(h.graphics, platform::kGraphLow, platform::kMaxGraph);
  const int32_t seats = std::clamp(SeatCount(h), 0, recording::kMaxSeats);
  s.players = std::clamp(h.humans, 0, seats);
  s.bots = seats - s.players;
  s.timeLimit = h.time_limit;
  s.fragLimit = h.frag_limit;
  for (int32_t i = 0; i < seats; ++i) {
    const recording::Seat& seat = h.seats[static_cast<size_t>(i)];
    s.models[static_cast<size_t>(i)] = seat.model;
    if (i < s.players) s.playerNames[static_cast<size_t>(i)] = seat.name;
  }
  // No device is read: the replay's keys all come from the recorded frames.
  s.useJoystick = false;
  s.useMouse = false;
  s.seatPads = {};
  return s;
}

bool StartRecordedMatch(TWorld& world, const recording::Recording& rec, const std::string& program_version,
                        std::string& why, bool with_plugins) {
  const recording::Header& h = rec.header;
  // Checked before anything is written into the globals or the world, so a refused recording
  // leaves them untouched.
  why = PlayProblem(rec, program_version);
  if (!why.empty()) return false;
  const int32_t seats = SeatCount(h);
  HumanCount = h.humans;
  BotCount = seats - h.humans;
  for (int32_t s = 0; s < seats; ++s) {
    const size_t i = static_cast<size_t>(s);
    world.ModelNames[i] = h.seats[i].model;
    (s < h.humans ? PlayerNames[i] : BotNames[static_cast<size_t>(s - h.humans)]) = h.seats[i].name;
  }
  world.Match.Collisions = h.collisions ? 1 : 0;
  world.Match.Graphics = h.graphics;
  world.TimeLimitSetting = h.time_limit;
  world.FragLimitSetting = h.frag_limit;
  world.NewMatch(with_plugins);
  // Compared after NewMatch, so a bot count that differs from the recorded one fails the start.
  if (BotCount != seats - h.humans) {
    why = "no bot plug-in is accepted for the bot seats";
    return false;
  }
  // A plug-in names its bots as it loads; the match goes by the names it was given.
  for (int32_t s = h.humans; s < seats; ++s) {
    BotNames[static_cast<size_t>(s - h.humans)] = h.seats[static_cast<size_t>(s)].name;
  }
  // Compared after NewMatch, against the content the world has actually loaded.
  if (world.ContentDigest() != h.content_digest) {
    why = "recorded with other models or model descriptions than those in " + world.Folders.content;
    return false;
  }
  // Set after NewMatch, so the generator starts from the recorded seed whatever NewMatch did with
  // it.
  SetRandomSeed(h.seed);
  world.Match.SetTickCarry(h.tick_fraction);
  // A format 1 file kept none of this: its matches were each the first of their run.
  if (rec.format >= 2) {
    world.Match.BonusTimer = h.bonus_timer;
    // Clamped to capacity so the copy cannot run past Items; a sky index out of range falls back
    // to 0.
    world.Match.ItemCount = static_cast<int32_t>(std::min<size_t>(h.items.size(), KX_ITEM_CAPACITY));
    std::copy_n(h.items.begin(), world.Match.ItemCount, world.Match.Items.begin());
    world.BackgroundIndex = h.sky >= 0 && h.sky < BackgroundCount ? h.sky : 0;
    world.BackgroundClock = h.sky_clock;
  }
  return true;
}

// Builds a fresh Recording through CloseRecording so both sides are computed alike. The digest is
// checked first, so when both differ, why names the state.
bool EndsAsRecorded(TWorld& world, const recording::Recording& rec, std::string& why) {
  recording::Recording now;
  CloseRecording(world, now);
  if (now.final_digest != rec.final_digest) {
    why = "the replay ends in another state than the recorded match";
    return false;
  }
  if (now.final_places != rec.final_places) {
    why = "the replay ends in other places than the recorded match";
    return false;
  }
  return true;
}

// With keep 0, Begin never sets active_, and nothing is recorded or written.
MatchRecorder::MatchRecorder(std::string folder, size_t keep, std::string program_version)
    : folder_(std::move(folder)), keep_(keep), version_(std::move(program_version)) {}

void MatchRecorder::Begin(TWorld& world) {
  rec_ = recording::Recording{};
  rec_.header = HeaderOfMatch(world, version_);
  log_ = recording::FrameLog{};
  active_ = keep_ > 0;
  // The callback holds this and world by address, so both must outlive it.
  world.OnMatchFrame = [this, &world](const recording::Frame& frame) { Frame(world, frame); };
}

void MatchRecorder::Frame(TWorld& world, const recording::Frame& frame) {
  if (!active_) return;
  // The frame that first shows the places is the last one logged, and Finish then writes the file.
  log_.Add(frame);
  // The places are up: the match is over, and what follows is the player reading them.
  if (world.Match.ShowPlaces) Finish(world);
}

void MatchRecorder::Finish(TWorld& world) {
  if (!active_) return;
  // Cleared before any work, so a repeated Finish, or frames after it, do nothing until the next
  // Begin.
  active_ = false;
  if (log_.Count() == 0) return;
  CloseRecording(world, rec_);
  std::error_code ec;
  // A failure here is not reported itself; Save then fails and its error says why.
  fs::create_directories(folder_, ec);
  const std::string path = NewFileName(folder_);
  std::string error;
  if (!recording::Save(path, rec_, log_, error)) {
    // The game plays on; only this match is not kept.
    std::fprintf(stderr, "kestrix: %s; the match is not kept.\n", error.c_str());
    last_error_ = error;
    return;
  }
  last_file_ = path;
  log_ = recording::FrameLog{};
  // Runs only after a successful save, so the new file is among the ones kept.
  RemoveOldest();
}

void MatchRecorder::RemoveOldest() {
  const std::vector<std::string> names = RecordingNames(folder_);
  std::error_code ec;
  // Written as i + keep_ < size so it cannot underflow when there are fewer files than keep_. With
  // keep 10 and 12 files, the two oldest go. Removal errors are ignored.
  for (size_t i = 0; i + keep_ < names.size(); ++i) fs::remove(fs::path(folder_) / names[i], ec);
}

ReplayPlayer::ReplayPlayer(TWorld& world, const recording::Recording& rec, uint32_t now_ms)
    : world_(world), rec_(rec), last_now_(now_ms) {
  // The still frame is the first recorded frame, or a blank one carrying the header's collisions
  // and graphics. A zero dt and stopped make it a frame that advances nothing.
  still_ = rec.frames.empty() ? recording::Frame{} : rec.frames.front();
  if (rec.frames.empty()) {
    still_.collisions = rec.header.collisions;
    still_.graphics = rec.header.graphics;
  }
  still_.dt = 0.0f;
  still_.stopped = true;
  UpdateHudLine();
}

// speed_step_ always stays within 0..3, so the index is in range.
double ReplayPlayer::Speed() const { return kSpeeds[static_cast<size_t>(speed_step_)]; }

void ReplayPlayer::TogglePause() {
  paused_ = !paused_;
  // After the end, sound is left paused (Pass paused it there) and the HUD keeps its ending line.
  if (Ended()) return;
  if (paused_) {
    Sound->Pause();
  } else {
    Sound->Resume();
  }
  UpdateHudLine();
}

void ReplayPlayer::Faster() {
  speed_step_ = std::min<int>(speed_step_ + 1, static_cast<int>(kSpeeds.size()) - 1);
  UpdateHudLine();
}

void ReplayPlayer::Slower() {
  speed_step_ = std::max(speed_step_ - 1, 0);
  UpdateHudLine();
}

void ReplayPlayer::RunFrame(const recording::Frame& frame) {
  // The pointer is set only for the duration of this one Frame call, so the world never keeps a
  // frame reference past it.
  world_.ReplayFrame = &frame;
  world_.Frame();
  world_.ReplayFrame = nullptr;
}

void ReplayPlayer::Pass(uint32_t now_ms) {
  // The unsigned difference stays correct when the millisecond counter wraps around; the cap then
  // limits a stall to 250 ms. At speed 2, 100 ms of real time adds 200 ms of recorded time.
  const uint32_t elapsed = std::min(now_ms - last_now_, kLongestPassMs);
  last_now_ = now_ms;
  if (!paused_ && !Ended()) due_ms_ += static_cast<double>(elapsed) * Speed();
  // The frames due by now; only the last of them is shown, the others run unseen, so that a slow
  // machine keeps up at four times the speed.
  auto step_ms = [this](size_t i) {
    const float dt = rec_.frames[i].dt;
    // Steps are in ticks (hundredths of a second), so × 10 converts to ms: a dt of 1.7 is 17 ms.
    // The clamp and the isfinite test keep bad values out of the time sums.
    return std::isfinite(dt) ? std::clamp(static_cast<double>(dt) * 10.0, 0.0, 1000.0) : 0.0;
  };
  int due = 0;
  // Counts the frames whose end time is within due_ms_, at most 16. With played 0, due 40 and
  // steps of 17: 17 fits, 34 fits, 51 does not, so 2 are due.
  for (double at = played_ms_; !paused_ && next_ + static_cast<size_t>(due) < rec_.frames.size() && due < kMostFramesPerPass;
       ++due) {
    at += step_ms(next_ + static_cast<size_t>(due));
    if (at > due_ms_) break;
  }
  const int ran = due;
  for (int i = 0; i < due; ++i) {
    const recording::Frame& frame = rec_.frames[next_];
    // Only the last frame of the batch is drawn; the flag is set back to true straight after each
    // frame.
    world_.ShowFrame = i + 1 == due;
    RunFrame(frame);
    world_.ShowFrame = true;
    played_ms_ += step_ms(next_);
    ++next_;
    still_ = frame;
    still_.dt = 0.0f;
    still_.stopped = true;
  }
  // When the cap was hit, the backlog is trimmed: with played 1000 and due 3000, due becomes 1250.
  if (ran == kMostFramesPerPass) due_ms_ = std::min(due_ms_, played_ms_ + kLongestPassMs);
  // Runs once per player: at the first pass that finds the end, the result is fixed and the sound
  // stopped.
  if (Ended() && !checked_) {
    checked_ = true;
    matched_ = EndsAsRecorded(world_, rec_, mismatch_);
    Sound->Pause();
    UpdateHudLine();
  }
  // Nothing ran because the replay is paused, ended, or no frame is due yet.
  if (ran == 0) {
    // Drawing a flame draws a random number: the match standing still must not move the
    // generator on, or the frames after it would no longer be the recorded ones.
    const uint32_t seed = RandomSeed();
    RunFrame(still_);
    SetRandomSeed(seed);
  }
}

std::string ReplayPlayer::HudLine() const {
  if (Ended()) {
    return matched_ ? screens::Tr("Replay over: all as recorded. Esc: leave")
                    : screens::Tr("Replay over, but it went another way than the recording. Esc: leave");
  }
  if (paused_) return screens::Tr("Replay paused. Pause: go on, Esc: leave");
  const double speed = Speed();
  const std::string shown = speed < 1.0 ? "1/2" : std::to_string(static_cast<int>(speed));
  return screens::Fill(screens::Tr("Replay x{speed}. Pause: pause, +/-: speed, Esc: leave"), {{"{speed}", shown}});
}

// Called after every change of pause, speed or end, so the world's line never lags the player's
// state.
void ReplayPlayer::UpdateHudLine() { world_.ReplayLine = HudLine(); }

}  // namespace replay
