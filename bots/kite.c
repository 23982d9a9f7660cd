/* kite.c: the sample bot. It takes off, keeps clear of the ground and the ceiling, hunts the
 * nearest enemy with the gun, rockets and mines, lands to repair when badly hit, and picks up
 * bonuses when nobody is near. Everything it knows it reads through the two host callbacks.
 *
 * Build: cc -std=c99 -O2 -shared -fPIC -fvisibility=hidden -I<sdk> kite.c -o kite.so -lm */
#include <math.h>
#include <string.h>

#include "kestrix_bot.h"

#define PI 3.14159265358979323846
#define GROUND (-3.0f)
#define CEILING 3.5f
#define BULLET_SPEED 0.39f

static TCopyPlayerRecordProc copy_record;
static TGetWorldInfoProc get_world;
static int32_t first_seat;
static int32_t call_index;
static float last_time_left = -1.0f;
static int name_index;

/* Records are large (48 KB); one static copy of each is all a call needs. */
static TPlayerRecord me;
static TPlayerRecord other;
static TWorldInfo world;

/* What each seat this plug-in flies keeps from frame to frame. */
typedef struct Mind {
  int repairing; /* on its way down to land, or sitting on the ground mending */
} Mind;
static Mind minds[4];

static float Wrap180(float a) {
  while (a > 180.0f) a -= 360.0f;
  while (a <= -180.0f) a += 360.0f;
  return a;
}

static float Degrees(double radians) { return (float)(radians * 180.0 / PI); }

static float HeadingTo(float dx, float dy) {
  float a = Degrees(atan2(dy, dx));
  return a < 0.0f ? a + 360.0f : a;
}

/* The shorter way round the field, which wraps at x = +-4.5. */
static float WrappedDx(float dx) {
  if (dx > 4.5f) return dx - 9.0f;
  if (dx < -4.5f) return dx + 9.0f;
  return dx;
}

/* Whether turning from `from` by `diff` degrees sweeps through the heading `mark`. */
static int Sweeps(float from, float diff, float mark) {
  float offset = diff > 0.0f ? mark - from : from - mark;
  while (offset < 0.0f) offset += 360.0f;
  while (offset >= 360.0f) offset -= 360.0f;
  return offset > 0.0f && offset < fabsf(diff);
}

/* Presses the pitch control that turns the nose toward `desired`. "Up" turns counter-clockwise
 * for seats with Direction +1 and clockwise for the others. Held controls build extra turn rate,
 * so the dead band grows with the rate the aircraft has now; letting go resets it. A reversal
 * that would sweep through straight down near the ground (or straight up near the ceiling) goes
 * the long way round instead, over the top (or under). */
static void TurnToward(TKeyRecord *keys, float desired) {
  float diff = Wrap180(desired - me.Angle);
  float rate = me.Speed / 0.03f + fabsf(me.TurnBoost);
  if (rate < 1.5f) rate = 1.5f;
  if (fabsf(diff) < rate) return;
  if ((Sweeps(me.Angle, diff, 270.0f) && me.Y - GROUND < 3.2f) ||
      (Sweeps(me.Angle, diff, 90.0f) && CEILING - me.Y < 2.6f && me.Y - GROUND > 3.2f)) {
    diff = diff > 0.0f ? diff - 360.0f : diff + 360.0f;
  }
  if ((diff > 0.0f) == (me.Direction > 0.0f)) {
    keys->Keys[KX_KEY_UP] = 1;
  } else {
    keys->Keys[KX_KEY_DOWN] = 1;
  }
}

/* Ticks to turn through `degrees` at about the rate the aircraft will reach. */
static float TurnTicks(float degrees) {
  float rate = me.Speed / 0.03f + fabsf(me.TurnBoost) + 0.5f;
  if (rate < 1.0f) rate = 1.0f;
  return degrees / rate;
}

static int FacingRight(void) { return cos(me.Angle * PI / 180.0) >= 0.0; }

/* A heading `pitch` degrees above (negative: below) level, keeping the way it faces. */
static float Pitched(float pitch) { return FacingRight() ? (pitch < 0 ? 360.0f + pitch : pitch) : 180.0f - pitch; }

static float PitchOf(float heading) {
  const float s = (float)sin(heading * PI / 180.0);
  return Degrees(asin(s < -1.0f ? -1.0f : s > 1.0f ? 1.0f : s));
}

/* The steepest dive and climb that still leave room to level out before the ground or the
 * ceiling. A landing may keep a shallow descent all the way down: touching the ground within a
 * few degrees of level is a landing, anything steeper a crash. */
static float MaxDive(int landing) {
  const float room = me.Y - GROUND - (landing ? 0.0f : 0.25f);
  float limit = room * 25.0f;
  if (limit < (landing ? 4.0f : 0.0f)) limit = landing ? 4.0f : 0.0f;
  return limit > 70.0f ? 70.0f : limit;
}

static float MaxClimb(void) {
  float limit = (CEILING - 0.45f - me.Y) * 25.0f;
  if (limit < -20.0f) limit = -20.0f;
  return limit > 80.0f ? 80.0f : limit;
}

/* Bends `desired` into the pitch band the height allows, and takes over when the aircraft is
 * already steeper than that band plus what it needs to come back. */
static float KeepClear(float desired, int landing) {
  const float dive = MaxDive(landing);
  const float climb = MaxClimb();
  const float pitch = PitchOf(me.Angle);
  float want = PitchOf(desired);
  int right = cos(desired * PI / 180.0) > 0.05 ? 1 : cos(desired * PI / 180.0) < -0.05 ? 0 : FacingRight();
  /* Height lost or gained while the nose comes back to level, with some to spare. */
  const float speed = me.Speed > 0.01f ? me.Speed : 0.01f;
  if (pitch < 0.0f && me.Y - (speed * -(float)sin(me.Angle * PI / 180.0) * TurnTicks(-pitch) * 0.7f + 0.12f) < GROUND &&
      (-pitch > 6.0f || !landing)) {
    want = landing ? 0.0f : 15.0f;
    right = FacingRight(); /* level out on the side it faces: turning round would dive deeper */
  } else if (pitch > 0.0f &&
             me.Y + speed * (float)sin(me.Angle * PI / 180.0) * TurnTicks(pitch) * 0.7f + 0.3f > CEILING) {
    want = -20.0f;
    right = FacingRight();
  } else {
    if (want < -dive) want = -dive;
    if (want > climb) want = climb;
  }
  if (right) return want < 0.0f ? 360.0f + want : want;
  return 180.0f - want;
}

static int MineOut(float *x, float *y) {
  int32_t i;
  for (i = 0; i < me.ProjectileCount && i < KX_PROJECTILE_CAPACITY; ++i) {
    if (me.Projectiles[i].Type == KX_PROJECTILE_MINE) {
      *x = me.Projectiles[i].X;
      *y = me.Projectiles[i].Y;
      return 1;
    }
  }
  return 0;
}

static void Fly(TKeyRecord *keys, int32_t seat) {
  Mind *mind = &minds[seat & 3];
  float desired;
  float best = 1e9f, tx = 0, ty = 0, tvx = 0, tvy = 0;
  int have_target = 0, target_protected = 0;
  float threat = 1e9f; /* distance of the nearest enemy that can hurt */
  int32_t s;
  float mine_x = 0, mine_y = 0;
  const int mine_out = MineOut(&mine_x, &mine_y);
  int enemy_near_mine = 0;

  for (s = 0; s <= world.LastSeat && s < 4; ++s) {
    float dx, dy, d;
    if (s == seat) continue;
    copy_record(&other, s);
    if (other.Dead || other.Dying) continue;
    dx = WrappedDx(other.X - me.X);
    dy = other.Y - me.Y;
    d = sqrtf(dx * dx + dy * dy);
    if (other.ProtectTimer == 0) {
      if (d < threat) threat = d;
      if (mine_out && hypotf(other.X - mine_x, other.Y - mine_y) < 1.3f) enemy_near_mine = 1;
    }
    /* Protected seats cannot be hit: any other comes first. */
    if (other.ProtectTimer > 0) d += 20.0f;
    if (d < best) {
      best = d;
      tx = other.X;
      ty = other.Y;
      tvx = other.VX;
      tvy = other.VY;
      target_protected = other.ProtectTimer > 0;
      have_target = 1;
    }
  }

  /* Badly hit: land and mend; back up when whole again or when someone comes too close. */
  if (me.Lives <= 3) mind->repairing = 1;
  if (me.Lives >= 8 || (me.Landed && threat < 1.2f && me.Lives >= 3)) mind->repairing = 0;
  if (me.Landed && mind->repairing) return; /* any pitch control would lift it off */

  if (me.EngineOn == 0 || (me.Y <= GROUND + 0.05f && me.Speed < 0.02f)) {
    /* Standing or rolling slowly: the first control starts the engine, the nose comes up as the
     * aircraft gathers speed. */
    TurnToward(keys, Pitched(25.0f));
    return;
  }

  if (mind->repairing) {
    desired = Pitched(-20.0f);
    TurnToward(keys, KeepClear(desired, 1));
    return;
  }

  /* A bonus when nobody is near: fly low and level over it. */
  if (threat > 3.0f && world.ItemCount > 0) {
    int32_t i;
    float bx = 0, bd = 1e9f;
    for (i = 0; i < world.ItemCount && i < KX_ITEMS_ON_GROUND_MAX; ++i) {
      const TItemRecord *item = &world.Items[i];
      const float d = fabsf(WrappedDx(item->X - me.X));
      if (item->Kind == KX_BONUS_REPAIR && me.Lives >= 8) continue;
      if (d < bd) {
        bd = d;
        bx = item->X;
      }
    }
    if (bd < 1e9f) {
      const float dx = WrappedDx(bx - me.X);
      const float dy = (GROUND + 0.2f) - me.Y;
      desired = HeadingTo(dx, dy);
      TurnToward(keys, KeepClear(desired, 0));
      return;
    }
  }

  if (!have_target) {
    /* Nobody to fight: circle at mid height. */
    desired = me.Y < 0.0f ? Pitched(20.0f) : Pitched(-10.0f);
    TurnToward(keys, KeepClear(desired, 0));
    return;
  }

  {
    const float c = (float)cos(me.Angle * PI / 180.0);
    const float sn = (float)sin(me.Angle * PI / 180.0);
    /* Lead the target by the bullet's flight time; aim no lower than just above the ground. */
    const float direct = hypotf(tx - me.X, ty - me.Y);
    const float lead = direct / BULLET_SPEED;
    float ax = tx + tvx * lead;
    float ay = ty + tvy * lead;
    float dx, dy, along, across;
    if (ay < GROUND + 0.28f) ay = GROUND + 0.28f;
    if (ay > CEILING - 0.6f) ay = CEILING - 0.6f;
    dx = ax - me.X;
    dy = ay - me.Y;
    along = c * dx + sn * dy;
    across = c * dy - sn * dx;
    if (ty < GROUND + 0.6f && fabsf(tvx) + fabsf(tvy) < 0.005f) {
      /* A target standing on the ground: diving at it from above leaves no room to pull out, so
       * fly laps just above the ground the way the aircraft faces (the field wraps round), fire
       * on the way in and hop over the target each time. */
      const float ahead = FacingRight() ? tx - me.X : me.X - tx;
      if (ahead > 0.0f && ahead < 1.3f && fabsf(ty - me.Y) < 0.9f) {
        desired = Pitched(30.0f);
      } else {
        float pitch = (GROUND + 0.26f - me.Y) * 40.0f;
        if (pitch > 25.0f) pitch = 25.0f;
        if (pitch < -35.0f) pitch = -35.0f;
        desired = Pitched(pitch);
      }
    } else {
      desired = HeadingTo(WrappedDx(dx), dy);
      /* Too close ahead: break away upward rather than fly into it. */
      if (along > 0.0f && along < 1.6f && fabsf(across) < 0.7f) desired = Pitched(50.0f);
    }
    TurnToward(keys, KeepClear(desired, 0));

    if (!target_protected) {
      const int lined_up = along > 0.0f && along < 6.0f && fabsf(across) < 0.22f;
      if (mine_out) {
        /* Blow the mine when an enemy is at it and the blast cannot reach us. */
        if (enemy_near_mine && hypotf(me.X - mine_x, me.Y - mine_y) > 3.2f) {
          if (me.Weapon != KX_WEAPON_MINES) {
            keys->Keys[KX_KEY_WEAPON_4] = 1;
          } else {
            keys->Keys[KX_KEY_FIRE] = 1;
          }
          return;
        }
      } else if (me.Ammo[KX_WEAPON_MINES] > 0 && threat < 2.0f && along < 0.0f && me.Y > GROUND + 0.5f) {
        /* Chased: drop a mine behind. */
        if (me.Weapon != KX_WEAPON_MINES) {
          keys->Keys[KX_KEY_WEAPON_4] = 1;
        } else {
          keys->Keys[KX_KEY_FIRE] = 1;
        }
        return;
      }
      if (me.Ammo[KX_WEAPON_ROCKETS] > 0 && along > 1.0f && fabsf(across) < 1.2f) {
        if (me.Weapon != KX_WEAPON_ROCKETS) {
          keys->Keys[KX_KEY_WEAPON_1] = 1;
        } else {
          keys->Keys[KX_KEY_FIRE] = 1;
        }
        return;
      }
      if (me.Weapon != KX_WEAPON_GUN) {
        keys->Keys[KX_KEY_WEAPON_0] = 1;
      } else if (lined_up) {
        keys->Keys[KX_KEY_FIRE] = 1;
      }
    }
  }
}

const char *KX_BOT_CALL GetBotInfo(void) {
  static const char *const names[4] = {"Kite", "Merlin", "Hobby", "Saker"};
  return names[name_index++ & 3];
}

void KX_BOT_CALL RegisterDLL(TCopyPlayerRecordProc copy_player_record, TGetWorldInfoProc get_world_info,
                             int32_t seat) {
  copy_record = copy_player_record;
  get_world = get_world_info;
  first_seat = seat;
  call_index = 0;
  last_time_left = -1.0f;
  name_index = 0;
  memset(minds, 0, sizeof minds);
}

void KX_BOT_CALL ProcessAI(TKeyRecord *keys) {
  int32_t count, seat;
  memset(keys->Keys, 0, sizeof keys->Keys);
  if (!copy_record || !get_world) return;
  get_world(&world);
  /* The seats are asked in order, one call each per frame. The clock moves between frames (not
   * within one), which tells a new frame apart; without a running clock the count carries on. */
  if (world.TimeLeft != last_time_left) call_index = 0;
  last_time_left = world.TimeLeft;
  count = world.LastSeat - first_seat + 1;
  if (count < 1) count = 1;
  seat = first_seat + call_index % count;
  ++call_index;
  copy_record(&me, seat);
  if (me.IsBot == 0 || me.Seat != seat || me.Dead || me.Dying) return;
  Fly(keys, seat);
}
