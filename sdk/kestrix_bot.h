/* kestrix_bot.h: the records and entry points shared by the game and every bot plug-in. */
#ifndef KESTRIX_BOT_H
#define KESTRIX_BOT_H

/*
 * A bot plug-in is a shared library in the game's working directory that exports the three
 * functions declared at the end of this file. The records below cross the boundary byte for byte:
 * their sizes and the offset of every member are checked when this header is compiled, in C and in
 * C++, so a plug-in that builds against it sees exactly what the game wrote.
 *
 * Units: the world is a vertical plane, x to the right (aircraft wrap round at x = +-4.5), y up,
 * the ground at y = -3. Angles are degrees counter-clockwise from +x (0 right, 90 up), kept in
 * 0..360. Time is counted in ticks, one hundredth of a second at a steady frame rate; speeds are
 * plane units per tick. Colours are 0x00BBGGRR. Every number is little-endian.
 *
 * Layout: nothing here is packed. Every member sits at a multiple of its own size, and the gaps the
 * layout keeps are spelled out as Padding and Reserved members, so the compiler's natural alignment
 * already produces the documented offsets, and an ABI that aligns less strictly cannot move them
 * either; the checks at the bottom prove it for whichever compiler builds against this file.
 * Leaving the records unpacked keeps their members aligned, so a bot may take the address of any
 * field as an ordinary pointer.
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What a plug-in's three exports need to be found by the game's loader. */
#if defined(_WIN32)
#define KX_BOT_EXPORT __declspec(dllexport)
#elif defined(__GNUC__) || defined(__clang__)
#define KX_BOT_EXPORT __attribute__((visibility("default")))
#else
#define KX_BOT_EXPORT
#endif

/* The platform's C calling convention, except 32-bit Windows, where the interface was stdcall. */
#if defined(_WIN32) && !defined(_WIN64)
#define KX_BOT_CALL __stdcall
#else
#define KX_BOT_CALL
#endif

#define KX_PLAYER_RECORD_SIZE 48828
#define KX_WORLD_INFO_SIZE 2824
#define KX_PROJECTILE_CAPACITY 1000
#define KX_DEBRIS_CAPACITY 20
#define KX_ITEM_CAPACITY 100
#define KX_ITEMS_ON_GROUND_MAX 10
#define KX_WEAPON_COUNT 5
#define KX_BONUS_KIND_COUNT 9
#define KX_KEY_COUNT 9

/* Byte positions in TKeyRecord: the nine controls of a seat, in the order the game binds them. */
enum {
  KX_KEY_UP = 0,
  KX_KEY_DOWN = 1,
  KX_KEY_FIRE = 2,
  KX_KEY_NEXT_WEAPON = 3,
  KX_KEY_WEAPON_0 = 4, /* select the gun */
  KX_KEY_WEAPON_1 = 5, /* select rockets */
  KX_KEY_WEAPON_2 = 6, /* select the sword */
  KX_KEY_WEAPON_3 = 7, /* select the teleport */
  KX_KEY_WEAPON_4 = 8  /* select mines */
};

/* Values of TPlayerRecord.Weapon and indices into Ammo. */
enum {
  KX_WEAPON_GUN = 0,
  KX_WEAPON_ROCKETS = 1,
  KX_WEAPON_SWORD = 2,
  KX_WEAPON_TELEPORT = 3,
  KX_WEAPON_MINES = 4
};

/* Values of TProjectile.Type. */
enum {
  KX_PROJECTILE_BULLET = 0,
  KX_PROJECTILE_PARTICLE = 1, /* smoke, sparks and trails: harmless */
  KX_PROJECTILE_MISSILE = 2,
  KX_PROJECTILE_SWORD = 3,
  KX_PROJECTILE_MINE = 4
};

/* Values of TItemRecord.Kind, and indices into BonusTimers. */
enum {
  KX_BONUS_SPEED = 0,    /* BonusTimers[0] runs for 1500 more ticks */
  KX_BONUS_SHIELD = 1,   /* BonusTimers[1] runs for 2000 more ticks */
  KX_BONUS_ROCKETS = 2,  /* three more rockets */
  KX_BONUS_RAPID_FIRE = 3,
  KX_BONUS_SWORD = 4,    /* 20 more sword charges */
  KX_BONUS_TELEPORT = 5, /* two more teleports */
  KX_BONUS_MINES = 6,    /* two more mines */
  KX_BONUS_REPAIR = 7,   /* up to three lives back */
  KX_BONUS_LANDING = 8   /* touchdowns forgive three more degrees */
};

/* One entry of an aircraft's projectile list: shots, mines and harmless particles alike. */
typedef struct TProjectile {
  float X;          /* position in the plane; projectiles live in x -5..5, y -4..4 */
  float Y;
  float Z;          /* always 0 */
  float VX;         /* velocity per tick; only particles use it */
  float VY;
  float Angle;      /* direction of flight, degrees */
  float Timer;      /* particle: life left; missile: blast time left, 0 while still flying */
  float Lifetime;   /* missile: flight time left; mine: its 360-tick cycle; sword: 0, then 1 */
  float TrailTimer; /* missile: ticks until its next smoke puff */
  int32_t Type;     /* KX_PROJECTILE_*; -1 in never-used slots */
  int32_t Kind;     /* particles only: 0 damage smoke, 1 teleport spark, 2 missile trail */
  int32_t Color;    /* 0x00BBGGRR */
} TProjectile;

/* One piece broken off an aircraft, falling or lying on the ground. */
typedef struct TDebris {
  float X;
  float Y;
  float VX; /* velocity per tick */
  float VY;
  float Spin; /* degrees; grows by one per tick while the piece falls */
  uint8_t Reserved20[4];
  int32_t Part; /* index of the model object the piece shows; -1 once repaired */
} TDebris;

/*
 * The whole state of one aircraft, exactly as the game keeps it. A bot reads any seat's copy
 * through the CopyPlayerRecord callback; writing to the copy changes nothing in the game.
 */
typedef struct TPlayerRecord {
  float X; /* position */
  float Y;
  float StartX; /* where the aircraft (re)spawns */
  float StartY;
  float StartAngle; /* heading at spawn: 0 for seats 0 and 2, 180 for seats 1 and 3 */
  float VX;         /* velocity, units per tick */
  float VY;
  float Angle;     /* heading, degrees 0..360 */
  float Speed;     /* air speed, units per tick; 0.03 is the usual top speed */
  float DeathSpin; /* while the wreck falls, follows DeathTimer; 0 after a respawn */
  float StartYaw;  /* 0 or 180; unused by the game */
  float Sink;      /* extra downward speed after being hit; fades back to 0 */

  /* Only the first ProjectileCount entries mean anything: the rest hold stale bytes. */
  TProjectile Projectiles[KX_PROJECTILE_CAPACITY];
  int32_t ProjectileCount; /* 0..1000 */
  int32_t Ammo[KX_WEAPON_COUNT]; /* shots left per weapon; -1 is unlimited (always the gun's) */
  int32_t SmokeTimer;            /* ticks until a damaged aircraft puffs smoke again */
  uint8_t Dead;  /* 1: a wreck waiting to respawn; ignores its controls */
  uint8_t Dying; /* 1: killed this frame; Dead follows at the end of the frame's contact pass */
  uint8_t Padding48078[2];
  int32_t Color;      /* seat colour, 0x00BBGGRR */
  int32_t DeathTimer; /* ticks since the aircraft became Dead; it respawns at 300 */
  uint8_t EngineOn;   /* 0 until a pitch control is first used, again after each respawn */
  uint8_t Padding48089[3];
  int32_t Frags;         /* score: +1 per life taken from another seat, -3 per crash */
  float FireCooldown;    /* ticks before the weapon may fire or be changed */
  int32_t ProtectTimer;  /* spawn protection left: no firing, no hits, no collisions, no bonuses */
  int32_t FireInterval;  /* gun cooldown: 50, 40, 30, 20 or 10 ticks by rapid-fire level */
  int32_t HitStreak;     /* hits counted towards the next rapid-fire level */
  float TurnBoost;       /* extra turn rate that builds while one pitch control is held */
  int32_t LastTurn;      /* last pitch control used: 1 up, 2 down, 0 none yet */
  int32_t Lives;         /* 0..8 */
  uint8_t KeepDamage;    /* 1: this death keeps Lives and the broken parts through the respawn */
  uint8_t Padding48125[3];
  int32_t Weapon;         /* selected weapon, KX_WEAPON_* */
  float Direction;        /* +1 or -1: which way "up" turns, by seat */
  int32_t PropellerAngle; /* degrees, grows without bound */

  TDebris Debris[KX_DEBRIS_CAPACITY]; /* parts broken off, up to index DebrisLast */
  int32_t Reserved48700;
  int32_t DebrisLast;    /* highest Debris index in use, -1 when none */
  int32_t EngineChannel; /* the game's sound channel for the engine; -1 when none */
  uint8_t Reserved48712[36];
  int32_t RepairTimer; /* ticks spent Landed towards the next life repaired */
  uint8_t Landed;      /* 1: standing level on the ground with the engine running, repairing */
  uint8_t Padding48753[3];
  int32_t Seat;       /* 0..3 */
  float PrevAngle;    /* heading before this frame's pitch input */
  uint8_t SwordDrawn; /* 1: the sword was used this frame */
  uint8_t Padding48765[3];
  /* Ticks left per bonus kind (KX_BONUS_*); only speed and shield ever count down. */
  int32_t BonusTimers[KX_BONUS_KIND_COUNT];
  float RapidFireTimer;     /* ticks left at the top rapid-fire level */
  int32_t RequestedWeapon;  /* pending change 0..4; -1 none; -2 a change was just made */
  float TeleportX;          /* where the last teleport landed */
  float TeleportY;
  float LandingTolerance; /* degrees added to the angle at which a touchdown is still safe */
  uint8_t IsBot;          /* 1: the seat is flown by a plug-in */
  uint8_t Padding48825[3];
} TPlayerRecord;

/* A bonus lying on the ground; flying low through it collects it. */
typedef struct TItemRecord {
  float X; /* -4..4 */
  float Y; /* always -3, the ground */
  float Reserved8;
  float Reserved12;
  float Spin;   /* the ball's turn, degrees */
  uint8_t Kind; /* KX_BONUS_* */
  uint8_t Padding21[3];
  int32_t Lifetime; /* ticks before it vanishes; starts at 1000 */
} TItemRecord;

/* The match as a whole, filled by the GetWorldInfo callback. */
typedef struct TWorldInfo {
  int32_t LastSeat;   /* number of seats - 1 */
  int32_t LastBot;    /* number of bot seats - 1; -1 when there are none */
  uint8_t Collisions; /* 1: aircraft collide with each other */
  uint8_t Padding9[3]; /* the game leaves these bytes as the plug-in's buffer held them */
  TItemRecord Items[KX_ITEM_CAPACITY]; /* only the first ItemCount are on the ground */
  int32_t ItemCount; /* 0..10 */
  float TimeLeft;    /* ticks until the match ends */
  int32_t MatchFragLimit;
} TWorldInfo;

/* The key presses a bot returns for one seat: index with KX_KEY_*; non-zero means pressed. */
typedef struct TKeyRecord {
  uint8_t Keys[KX_KEY_COUNT];
} TKeyRecord;

/* Callbacks the game hands to RegisterDLL. Valid during RegisterDLL and ProcessAI. */
/* Copies the record of seat `seat` into `buffer`; a seat that does not exist gives all zeros. */
typedef void(KX_BOT_CALL *TCopyPlayerRecordProc)(TPlayerRecord *buffer, int32_t seat);
/* Fills `buffer` with the state of the match. */
typedef void(KX_BOT_CALL *TGetWorldInfoProc)(TWorldInfo *buffer);

/* The three exports, as pointer types for the game's loader. */
typedef const char *(KX_BOT_CALL *TGetBotInfoProc)(void);
typedef void(KX_BOT_CALL *TRegisterDLLProc)(TCopyPlayerRecordProc copy_player_record,
                                            TGetWorldInfoProc get_world_info, int32_t seat);
typedef void(KX_BOT_CALL *TProcessAIProc)(TKeyRecord *keys);

/*
 * The exports a plug-in defines, with these names. Declaring them here means a plug-in whose
 * definitions drift from the interface does not compile, and its definitions inherit the export
 * visibility even when built with -fvisibility=hidden.
 */

/*
 * Called four times after the game's scan of plug-ins, on the first library only; the results
 * become the names of bots 0 to 3. The game copies each string at once. NULL gives an empty name.
 */
KX_BOT_EXPORT const char *KX_BOT_CALL GetBotInfo(void);

/*
 * Called once per new game, right after the library is loaded (and again at every later new game).
 * `seat` is the first seat this library drives; when the first library drives several seats, they
 * follow in order up to LastSeat of the world info.
 */
KX_BOT_EXPORT void KX_BOT_CALL RegisterDLL(TCopyPlayerRecordProc copy_player_record,
                                           TGetWorldInfoProc get_world_info, int32_t seat);

/*
 * Called every game frame (also while the match is paused or over), once per bot seat in seat
 * order, always on the first library. The key record starts each frame at zero and is not cleared
 * between the seats of one frame: clear or set every byte you care about.
 */
KX_BOT_EXPORT void KX_BOT_CALL ProcessAI(TKeyRecord *keys);

/* Compile-time checks: one macro for C11, C++11 and, by the array-size trick, C99. */
#if defined(__cplusplus) && (__cplusplus >= 201103L || (defined(_MSC_VER) && _MSC_VER >= 1600))
#define KX_SDK_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define KX_SDK_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#else
#define KX_SDK_STATIC_ASSERT_NAME2(line) kx_sdk_static_assert_##line
#define KX_SDK_STATIC_ASSERT_NAME(line) KX_SDK_STATIC_ASSERT_NAME2(line)
#define KX_SDK_STATIC_ASSERT(cond, msg) \
  typedef char KX_SDK_STATIC_ASSERT_NAME(__LINE__)[(cond) ? 1 : -1]
#endif
#define KX_SDK_CHECK_SIZE(type, size) KX_SDK_STATIC_ASSERT(sizeof(type) == (size), #type " size")
#define KX_SDK_CHECK_OFFSET(type, field, offset) \
  KX_SDK_STATIC_ASSERT(offsetof(type, field) == (offset), #type "." #field " offset")

KX_SDK_CHECK_SIZE(TProjectile, 48);
KX_SDK_CHECK_OFFSET(TProjectile, X, 0);
KX_SDK_CHECK_OFFSET(TProjectile, Y, 4);
KX_SDK_CHECK_OFFSET(TProjectile, Z, 8);
KX_SDK_CHECK_OFFSET(TProjectile, VX, 12);
KX_SDK_CHECK_OFFSET(TProjectile, VY, 16);
KX_SDK_CHECK_OFFSET(TProjectile, Angle, 20);
KX_SDK_CHECK_OFFSET(TProjectile, Timer, 24);
KX_SDK_CHECK_OFFSET(TProjectile, Lifetime, 28);
KX_SDK_CHECK_OFFSET(TProjectile, TrailTimer, 32);
KX_SDK_CHECK_OFFSET(TProjectile, Type, 36);
KX_SDK_CHECK_OFFSET(TProjectile, Kind, 40);
KX_SDK_CHECK_OFFSET(TProjectile, Color, 44);

KX_SDK_CHECK_SIZE(TDebris, 28);
KX_SDK_CHECK_OFFSET(TDebris, X, 0);
KX_SDK_CHECK_OFFSET(TDebris, Y, 4);
KX_SDK_CHECK_OFFSET(TDebris, VX, 8);
KX_SDK_CHECK_OFFSET(TDebris, VY, 12);
KX_SDK_CHECK_OFFSET(TDebris, Spin, 16);
KX_SDK_CHECK_OFFSET(TDebris, Reserved20, 20);
KX_SDK_CHECK_OFFSET(TDebris, Part, 24);

KX_SDK_CHECK_SIZE(TPlayerRecord, KX_PLAYER_RECORD_SIZE);
KX_SDK_CHECK_OFFSET(TPlayerRecord, X, 0);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Y, 4);
KX_SDK_CHECK_OFFSET(TPlayerRecord, StartX, 8);
KX_SDK_CHECK_OFFSET(TPlayerRecord, StartY, 12);
KX_SDK_CHECK_OFFSET(TPlayerRecord, StartAngle, 16);
KX_SDK_CHECK_OFFSET(TPlayerRecord, VX, 20);
KX_SDK_CHECK_OFFSET(TPlayerRecord, VY, 24);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Angle, 28);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Speed, 32);
KX_SDK_CHECK_OFFSET(TPlayerRecord, DeathSpin, 36);
KX_SDK_CHECK_OFFSET(TPlayerRecord, StartYaw, 40);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Sink, 44);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Projectiles, 48);
KX_SDK_CHECK_OFFSET(TPlayerRecord, ProjectileCount, 48048);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Ammo, 48052);
KX_SDK_CHECK_OFFSET(TPlayerRecord, SmokeTimer, 48072);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Dead, 48076);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Dying, 48077);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Padding48078, 48078);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Color, 48080);
KX_SDK_CHECK_OFFSET(TPlayerRecord, DeathTimer, 48084);
KX_SDK_CHECK_OFFSET(TPlayerRecord, EngineOn, 48088);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Padding48089, 48089);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Frags, 48092);
KX_SDK_CHECK_OFFSET(TPlayerRecord, FireCooldown, 48096);
KX_SDK_CHECK_OFFSET(TPlayerRecord, ProtectTimer, 48100);
KX_SDK_CHECK_OFFSET(TPlayerRecord, FireInterval, 48104);
KX_SDK_CHECK_OFFSET(TPlayerRecord, HitStreak, 48108);
KX_SDK_CHECK_OFFSET(TPlayerRecord, TurnBoost, 48112);
KX_SDK_CHECK_OFFSET(TPlayerRecord, LastTurn, 48116);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Lives, 48120);
KX_SDK_CHECK_OFFSET(TPlayerRecord, KeepDamage, 48124);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Padding48125, 48125);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Weapon, 48128);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Direction, 48132);
KX_SDK_CHECK_OFFSET(TPlayerRecord, PropellerAngle, 48136);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Debris, 48140);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Reserved48700, 48700);
KX_SDK_CHECK_OFFSET(TPlayerRecord, DebrisLast, 48704);
KX_SDK_CHECK_OFFSET(TPlayerRecord, EngineChannel, 48708);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Reserved48712, 48712);
KX_SDK_CHECK_OFFSET(TPlayerRecord, RepairTimer, 48748);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Landed, 48752);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Padding48753, 48753);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Seat, 48756);
KX_SDK_CHECK_OFFSET(TPlayerRecord, PrevAngle, 48760);
KX_SDK_CHECK_OFFSET(TPlayerRecord, SwordDrawn, 48764);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Padding48765, 48765);
KX_SDK_CHECK_OFFSET(TPlayerRecord, BonusTimers, 48768);
KX_SDK_CHECK_OFFSET(TPlayerRecord, RapidFireTimer, 48804);
KX_SDK_CHECK_OFFSET(TPlayerRecord, RequestedWeapon, 48808);
KX_SDK_CHECK_OFFSET(TPlayerRecord, TeleportX, 48812);
KX_SDK_CHECK_OFFSET(TPlayerRecord, TeleportY, 48816);
KX_SDK_CHECK_OFFSET(TPlayerRecord, LandingTolerance, 48820);
KX_SDK_CHECK_OFFSET(TPlayerRecord, IsBot, 48824);
KX_SDK_CHECK_OFFSET(TPlayerRecord, Padding48825, 48825);

KX_SDK_CHECK_SIZE(TItemRecord, 28);
KX_SDK_CHECK_OFFSET(TItemRecord, X, 0);
KX_SDK_CHECK_OFFSET(TItemRecord, Y, 4);
KX_SDK_CHECK_OFFSET(TItemRecord, Reserved8, 8);
KX_SDK_CHECK_OFFSET(TItemRecord, Reserved12, 12);
KX_SDK_CHECK_OFFSET(TItemRecord, Spin, 16);
KX_SDK_CHECK_OFFSET(TItemRecord, Kind, 20);
KX_SDK_CHECK_OFFSET(TItemRecord, Padding21, 21);
KX_SDK_CHECK_OFFSET(TItemRecord, Lifetime, 24);

KX_SDK_CHECK_SIZE(TWorldInfo, KX_WORLD_INFO_SIZE);
KX_SDK_CHECK_OFFSET(TWorldInfo, LastSeat, 0);
KX_SDK_CHECK_OFFSET(TWorldInfo, LastBot, 4);
KX_SDK_CHECK_OFFSET(TWorldInfo, Collisions, 8);
KX_SDK_CHECK_OFFSET(TWorldInfo, Padding9, 9);
KX_SDK_CHECK_OFFSET(TWorldInfo, Items, 12);
KX_SDK_CHECK_OFFSET(TWorldInfo, ItemCount, 2812);
KX_SDK_CHECK_OFFSET(TWorldInfo, TimeLeft, 2816);
KX_SDK_CHECK_OFFSET(TWorldInfo, MatchFragLimit, 2820);

KX_SDK_CHECK_SIZE(TKeyRecord, KX_KEY_COUNT);
KX_SDK_CHECK_OFFSET(TKeyRecord, Keys, 0);

/* Floats cross the boundary as 32-bit IEEE-754 values. */
KX_SDK_CHECK_SIZE(float, 4);

#ifdef __cplusplus
}
#endif

#endif /* KESTRIX_BOT_H */
