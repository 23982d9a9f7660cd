// match.cpp: starting a match, and the bonuses lying on the ground.
#include <GL/gl.h>
#include <GL/glu.h>

#include <memory>
#include <string>

#include "assets/unit3ds.h"
#include "game/bot_host.h"
#include "game/arith.h"
#include "game/field.h"
#include "game/globals.h"
#include "game/random.h"
#include "game/sound.h"
#include "game/world.h"
#include "game/texture_slots.h"
#include "platform/library.h"
#include "platform/settings_table.h"
#include "platform/window.h"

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

int32_t TWorld::LoadBotLibraries() {
  // Libraries of an earlier scan stay loaded, but are no longer called.
  BotLibraries.clear();
  BotProcessAI = nullptr;
  BotFailure.clear();
  BotFailureFatal = false;
  std::vector<std::string> paths = BotLibraryFiles;
  if (paths.empty()) {
    // Always by an explicit path: a bare name would send the loader through the system's library
    // path instead of this directory.
    for (const std::string& name : platform::ListFiles("", platform::LibrarySuffix())) paths.push_back("./" + name);
  }
  for (const std::string& path : paths) {
    std::unique_ptr<TBot> bot = OpenBotLibrary(path);
    if (!bot) continue;
    const int32_t seat = HumanCount + static_cast<int32_t>(BotLibraries.size());
    // In the list before RegisterDLL runs: the plug-in may already read records through the first
    // library's Scratch from inside that call.
    BotLibraries.push_back(std::move(bot));
    std::string error;
    if (!RegisterBot(*BotLibraries.back(), seat, BotCallLimitMs, error)) NoteBotFailure(error, true);
  }
  if (BotLibraries.empty()) return 0;
  TBot& first = *BotLibraries.front();
  for (std::string& name : BotNames) {
    std::string error;
    if (!AskBotName(first, BotCallLimitMs, name, error)) {
      name.clear();
      if (!error.empty()) NoteBotFailure(error, true);
    }
  }
  BotProcessAI = AskPlugInForKeys;
  return static_cast<int32_t>(BotLibraries.size());
}

void TWorld::NewMatch() {
  // The models are read afresh below: their objects, and so the lists made of them, go.
  ForgetObjectLists();
  for (size_t i = 0; i < AircraftModels.size(); ++i) {
    const std::string& name = Graphics == platform::kGraphFull ? ModelNames[i] : PoorModelNames[i];
    if (!AircraftModels[i]) AircraftModels[i] = std::make_unique<T3DModel>();
    AircraftModels[i]->LoadFromFile("base/mesh/" + name + ".3ds");
  }
  Seats.clear();
  LastBot = BotCount - 1;
  LastSeat = LastBot + HumanCount;
  Seats.resize(static_cast<size_t>(LastSeat + 1));
  for (int32_t j = 0; j <= LastSeat; ++j) {
    const SeatStart& start = kSeatStarts[j];
    float x = start.x;
    // Seat 2 takes the middle of the field only in small matches; the count weighs bots twice.
    if (j == 2 && LastSeat + LastBot + 1 <= 2) x = 0.0f;
    Seats[static_cast<size_t>(j)] =
        std::make_unique<TPlayer>(start.direction, x, field::kGroundY, start.angle, start.angle, start.color, j);
    if (j >= HumanCount) Seats[static_cast<size_t>(j)]->Rec.IsBot = 1;
  }
  if (LoadBotLibraries() == 0) {
    LastBot = -1;
    BotCount = 0;
    // Seats that nothing would fly are not kept in the match.
    LastSeat = HumanCount - 1;
    Seats.resize(static_cast<size_t>(LastSeat + 1));
  }
  Mode = kModeGame;
  platform::SetCursorPos(MainWindow, Width / 2, Height / 2);
  CanContinue = 1;
  MatchStopped = 0;
  platform::ShowCursor(false);
  Clouds.Empty();
  MatchFragLimit = FragLimitSetting;
  TimeLeft = static_cast<float>(TimeLimitSetting);
  ShowPlaces = 0;
  Sound->Restart();
}

void TWorld::PlaceBonus() {
  BonusTimer -= Dt;
  if (BonusTimer > 0.0f) return;
  BonusTimer = static_cast<float>(2000 + Random(2000));
  // With ten on the ground this chance is lost: the next one comes a full period later.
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

void TWorld::DrawItems() {
  // From the end, so that removing one leaves the indices still to visit valid.
  for (int32_t i = ItemCount - 1; i >= 0; --i) {
    TItemRecord& item = Items[static_cast<size_t>(i)];
    glBindTexture(GL_TEXTURE_2D, TextureAt(slots::Bonus(item.Kind, BackgroundCount)));
    glColor3ub(255, 255, 255);
    glLoadIdentity();
    glTranslatef(item.X, item.Y, field::kPlaneDepth);
    glRotatef(90.0f, -1.0f, 0.0f, 0.0f);
    glRotatef(item.Spin, 0.0f, 0.0f, -1.0f);
    DrawSphere(0.2, 40, 40, true);
    item.Spin += static_cast<float>(Ticks);
    if (item.Spin >= 360.0f) item.Spin -= 360.0f;
    if (!MatchStopped) item.Lifetime -= Ticks;
    if (item.Lifetime < 1) RemoveItem(i);
  }
}
