// test_sdk_layout.cpp: the plug-in records at run time, as raw bytes, from C and C++ and across a
// real module boundary.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kestrix_bot.h"

extern "C" void kx_c_fill_records(TPlayerRecord* player, TWorldInfo* world);

namespace {

// The prototypes in the header and the pointer types the game's loader casts to must agree.
[[maybe_unused]] const TGetBotInfoProc kGetBotInfo = GetBotInfo;
[[maybe_unused]] const TRegisterDLLProc kRegisterDLL = RegisterDLL;
[[maybe_unused]] const TProcessAIProc kProcessAI = ProcessAI;

// Little-endian decoding by hand, so the checks read the bytes a plug-in on any host would see.
uint32_t U32At(const uint8_t* bytes, size_t offset) {
  return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
         uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
}
void PutU32(uint8_t* bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(value >> (8 * i));
}
uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

void PutF32(uint8_t* bytes, size_t offset, float value) { PutU32(bytes, offset, Bits(value)); }

constexpr size_t kLastProjectile = 48 + 999 * 48;
constexpr size_t kLastDebris = 48140 + 19 * 28;
constexpr size_t kLastItem = 12 + 99 * 28;

// A field the C writer sets: its documented place and the value it must hold there. Floats are
// given by their bit patterns, so equality is exact.
struct Expected {
  const char* name;
  size_t offset;
  size_t size;  // 1 or 4
  uint32_t value;
};

// Each expected field must hold its value, and every other byte must still be zero: a field that
// lands on the wrong bytes shows up both ways, even when its neighbour happens to look right.
void ExpectExactly(const uint8_t* bytes, size_t size, const std::vector<Expected>& fields) {
  std::vector<bool> covered(size, false);
  for (const Expected& f : fields) {
    const uint32_t got = f.size == 1 ? bytes[f.offset] : U32At(bytes, f.offset);
    EXPECT_EQ(got, f.value) << f.name << " at offset " << f.offset;
    for (size_t i = 0; i < f.size; ++i) covered[f.offset + i] = true;
  }
  for (size_t i = 0; i < size; ++i) {
    if (!covered[i] && bytes[i] != 0) {
      ADD_FAILURE() << "stray byte " << int(bytes[i]) << " at offset " << i;
      return;
    }
  }
}

TEST(SdkLayout, FieldsWrittenThroughTheCStructsLandAtTheirDocumentedOffsets) {
  auto player = std::make_unique<TPlayerRecord>();
  auto world = std::make_unique<TWorldInfo>();
  std::memset(player.get(), 0, sizeof(TPlayerRecord));
  std::memset(world.get(), 0, sizeof(TWorldInfo));
  kx_c_fill_records(player.get(), world.get());

  std::vector<uint8_t> p(KX_PLAYER_RECORD_SIZE);
  std::memcpy(p.data(), player.get(), p.size());
  ExpectExactly(p.data(), p.size(),
                {{"Y", 4, 4, Bits(-3.0f)},
                 {"Sink", 44, 4, Bits(0.125f)},
                 {"Projectiles[0].X", 48, 4, Bits(2.5f)},
                 {"Projectiles[999].Type", kLastProjectile + 36, 4, 4},
                 {"Projectiles[999].Color", kLastProjectile + 44, 4, 0xFF0000},
                 {"ProjectileCount", 48048, 4, 1000},
                 {"Ammo[1]", 48056, 4, 2},
                 {"Dying", 48077, 1, 1},
                 {"Color", 48080, 4, 0x008000},
                 {"EngineOn", 48088, 1, 1},
                 {"Lives", 48120, 4, 8},
                 {"Debris[19].VY", kLastDebris + 12, 4, Bits(-0.01f)},
                 {"Debris[19].Part", kLastDebris + 24, 4, uint32_t(-1)},
                 {"DebrisLast", 48704, 4, 19},
                 {"Landed", 48752, 1, 1},
                 {"BonusTimers[1]", 48772, 4, 2000},
                 {"BonusTimers[8]", 48800, 4, 7},
                 {"RequestedWeapon", 48808, 4, uint32_t(-2)},
                 {"IsBot", 48824, 1, 1}});

  std::vector<uint8_t> w(KX_WORLD_INFO_SIZE);
  std::memcpy(w.data(), world.get(), w.size());
  ExpectExactly(w.data(), w.size(),
                {{"LastBot", 4, 4, 2},
                 {"Collisions", 8, 1, 1},
                 {"Items[0].Kind", 12 + 20, 1, 7},
                 {"Items[99].Lifetime", kLastItem + 24, 4, 999},
                 {"ItemCount", 2812, 4, 10},
                 {"MatchFragLimit", 2820, 4, 50}});
}

TEST(SdkLayout, BytesPlacedAtDocumentedOffsetsReadBackThroughTheCppStructs) {
  std::vector<uint8_t> p(KX_PLAYER_RECORD_SIZE, 0);
  PutF32(p.data(), 0, 1.5f);                      // X
  PutF32(p.data(), 28, 270.0f);                   // Angle
  PutF32(p.data(), kLastProjectile + 20, 45.0f);  // Projectiles[999].Angle
  PutU32(p.data(), kLastProjectile + 40, 2);      // Projectiles[999].Kind
  PutU32(p.data(), 48068, 3);                     // Ammo[4]
  p[48076] = 1;                                   // Dead
  PutU32(p.data(), 48092, uint32_t(-3));          // Frags
  p[48124] = 1;                                   // KeepDamage
  PutU32(p.data(), 48128, 4);                     // Weapon
  PutF32(p.data(), kLastDebris + 16, 12.0f);      // Debris[19].Spin
  PutU32(p.data(), 48708, uint32_t(-1));          // EngineChannel
  PutU32(p.data(), 48756, 3);                     // Seat
  p[48764] = 1;                                   // SwordDrawn
  PutF32(p.data(), 48820, 6.0f);                  // LandingTolerance

  auto player = std::make_unique<TPlayerRecord>();
  std::memcpy(player.get(), p.data(), p.size());
  EXPECT_EQ(player->X, 1.5f);
  EXPECT_EQ(player->Angle, 270.0f);
  EXPECT_EQ(player->Projectiles[999].Angle, 45.0f);
  EXPECT_EQ(player->Projectiles[999].Kind, 2);
  EXPECT_EQ(player->Projectiles[998].Kind, 0);
  EXPECT_EQ(player->Ammo[KX_WEAPON_MINES], 3);
  EXPECT_EQ(player->Dead, 1);
  EXPECT_EQ(player->Dying, 0);
  EXPECT_EQ(player->Frags, -3);
  EXPECT_EQ(player->KeepDamage, 1);
  EXPECT_EQ(player->Weapon, KX_WEAPON_MINES);
  EXPECT_EQ(player->Debris[19].Spin, 12.0f);
  EXPECT_EQ(player->Debris[19].Part, 0);
  EXPECT_EQ(player->EngineChannel, -1);
  EXPECT_EQ(player->Seat, 3);
  EXPECT_EQ(player->SwordDrawn, 1);
  EXPECT_EQ(player->LandingTolerance, 6.0f);
  EXPECT_EQ(player->IsBot, 0);

  std::vector<uint8_t> w(KX_WORLD_INFO_SIZE, 0);
  PutU32(w.data(), 0, 3);                  // LastSeat
  PutF32(w.data(), 12 + 28 + 16, 180.0f);  // Items[1].Spin
  PutF32(w.data(), kLastItem + 0, -4.0f);  // Items[99].X
  PutF32(w.data(), 2816, 100.5f);          // TimeLeft
  auto world = std::make_unique<TWorldInfo>();
  std::memcpy(world.get(), w.data(), w.size());
  EXPECT_EQ(world->LastSeat, 3);
  EXPECT_EQ(world->Items[1].Spin, 180.0f);
  EXPECT_EQ(world->Items[99].X, -4.0f);
  EXPECT_EQ(world->TimeLeft, 100.5f);
}

// A host in the game's manner: the callbacks fill the plug-in's buffers from raw bytes placed at
// the documented offsets, never through the structs, so the plug-in's C view is checked against
// the documentation rather than against the C++ view.
std::vector<uint8_t> g_player_bytes;
std::vector<uint8_t> g_world_bytes;
std::vector<int32_t> g_seats_asked;

extern "C" {
static void KX_BOT_CALL HostCopyPlayerRecord(TPlayerRecord* buffer, int32_t seat) {
  g_seats_asked.push_back(seat);
  std::memcpy(buffer, g_player_bytes.data(), KX_PLAYER_RECORD_SIZE);
}
static void KX_BOT_CALL HostGetWorldInfo(TWorldInfo* buffer) {
  std::memcpy(buffer, g_world_bytes.data(), KX_WORLD_INFO_SIZE);
}
}

struct Exports {
  TGetBotInfoProc get_bot_info;
  TRegisterDLLProc register_dll;
  TProcessAIProc process_ai;
};

void ExpectProbeReadsTheDocumentedBytes(const Exports& probe) {
  g_player_bytes.assign(KX_PLAYER_RECORD_SIZE, 0xFF);      // what unused projectile slots hold
  PutF32(g_player_bytes.data(), 0, -4.0f);                 // X
  PutU32(g_player_bytes.data(), 48068, 2);                 // Ammo[4]
  PutU32(g_player_bytes.data(), 48120, 5);                 // Lives
  PutU32(g_player_bytes.data(), kLastProjectile + 36, 4);  // Projectiles[999].Type
  PutU32(g_player_bytes.data(), kLastProjectile + 44, 0x00FFFF);  // Projectiles[999].Color
  PutF32(g_player_bytes.data(), kLastDebris + 16, 90.5f);         // Debris[19].Spin
  PutU32(g_player_bytes.data(), kLastDebris + 24, 17);            // Debris[19].Part
  g_player_bytes[48824] = 1;                                      // IsBot
  g_world_bytes.assign(KX_WORLD_INFO_SIZE, 0);
  PutU32(g_world_bytes.data(), 0, 3);            // LastSeat
  g_world_bytes[kLastItem + 20] = 6;             // Items[99].Kind
  PutU32(g_world_bytes.data(), 2812, 9);         // ItemCount
  PutF32(g_world_bytes.data(), 2816, 6000.25f);  // TimeLeft
  PutU32(g_world_bytes.data(), 2820, 25);        // MatchFragLimit
  g_seats_asked.clear();

  ASSERT_NE(probe.get_bot_info, nullptr);
  ASSERT_NE(probe.register_dll, nullptr);
  ASSERT_NE(probe.process_ai, nullptr);
  EXPECT_EQ(std::string(probe.get_bot_info()), "Layout probe");
  probe.register_dll(HostCopyPlayerRecord, HostGetWorldInfo, 2);
  TKeyRecord keys;
  std::memset(&keys, 0xEE, sizeof keys);
  probe.process_ai(&keys);

  EXPECT_EQ(g_seats_asked, std::vector<int32_t>{2});
  const uint8_t expected[KX_KEY_COUNT] = {5, 4, 17, 1, 2, 3 * 16 + 9, 6, 25, 1};
  for (int k = 0; k < KX_KEY_COUNT; ++k) EXPECT_EQ(keys.Keys[k], expected[k]) << "key byte " << k;
}

TEST(SdkLayout, PluginCompiledAsCReadsTheHostsBytesAtTheDocumentedOffsets) {
  ExpectProbeReadsTheDocumentedBytes({GetBotInfo, RegisterDLL, ProcessAI});
}

// The same probe as a C99 module built with hidden visibility: the three names are found only if
// the header's export macro reaches the definitions, which carry no attribute of their own.
TEST(SdkLayout, ExportsOfAHiddenVisibilityModuleAreFoundByName) {
  void* module = dlopen(KX_SDK_PROBE_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  const Exports probe{reinterpret_cast<TGetBotInfoProc>(dlsym(module, "GetBotInfo")),
                      reinterpret_cast<TRegisterDLLProc>(dlsym(module, "RegisterDLL")),
                      reinterpret_cast<TProcessAIProc>(dlsym(module, "ProcessAI"))};
  EXPECT_NE(reinterpret_cast<void*>(probe.process_ai), reinterpret_cast<void*>(&ProcessAI));
  // Everything else the module defines stays hidden.
  EXPECT_EQ(dlsym(module, "kx_c_fill_records"), nullptr);
  ExpectProbeReadsTheDocumentedBytes(probe);
  dlclose(module);
}

}  // namespace
