/* sdk_layout_c.c: the plug-in header seen by a C compiler: a small probe plug-in and a writer. */
#include "kestrix_bot.h"

/*
 * The probe plug-in reports what it reads through the C view of the records, one field per key
 * byte, so the C++ host of the layout test can check that both languages agree on every offset
 * it fills. It is built twice: into the test program and, as C99 with hidden visibility, into a
 * module the test opens as the game would, which also shows that the export macro does its job.
 */

static TCopyPlayerRecordProc host_copy_player_record;
static TGetWorldInfoProc host_get_world_info;
static int32_t first_seat = -1;

const char *KX_BOT_CALL GetBotInfo(void) { return "Layout probe"; }

void KX_BOT_CALL RegisterDLL(TCopyPlayerRecordProc copy_player_record,
                             TGetWorldInfoProc get_world_info, int32_t seat) {
  host_copy_player_record = copy_player_record;
  host_get_world_info = get_world_info;
  first_seat = seat;
}

void KX_BOT_CALL ProcessAI(TKeyRecord *keys) {
  /* A whole player record is 48 KB: kept off the stack, as a real bot should. */
  static TPlayerRecord me;
  static TWorldInfo world;
  const TProjectile *last_shot;
  const TDebris *last_part;
  const TItemRecord *last_item;
  if (host_copy_player_record == NULL || host_get_world_info == NULL) return;
  host_copy_player_record(&me, first_seat);
  host_get_world_info(&world);
  last_shot = &me.Projectiles[KX_PROJECTILE_CAPACITY - 1];
  last_part = &me.Debris[KX_DEBRIS_CAPACITY - 1];
  last_item = &world.Items[KX_ITEM_CAPACITY - 1];

  keys->Keys[KX_KEY_UP] = (uint8_t)me.Lives;
  keys->Keys[KX_KEY_DOWN] = (uint8_t)last_shot->Type;
  keys->Keys[KX_KEY_FIRE] = (uint8_t)last_part->Part;
  keys->Keys[KX_KEY_NEXT_WEAPON] = me.IsBot;
  keys->Keys[KX_KEY_WEAPON_0] = (uint8_t)me.Ammo[KX_WEAPON_MINES];
  keys->Keys[KX_KEY_WEAPON_1] = (uint8_t)(world.LastSeat * 16 + world.ItemCount);
  keys->Keys[KX_KEY_WEAPON_2] = last_item->Kind;
  keys->Keys[KX_KEY_WEAPON_3] = (uint8_t)world.MatchFragLimit;
  /* The floats: all four exact values, or nothing. */
  keys->Keys[KX_KEY_WEAPON_4] = (uint8_t)(me.X == -4.0f && last_shot->Color == 0x00FFFF &&
                                          last_part->Spin == 90.5f && world.TimeLeft == 6000.25f);
}

/* Fills representative fields of both records through the C structs, for the test to find by
 * offset. The values are distinct so that a field landing on its neighbour's bytes shows. */
void kx_c_fill_records(TPlayerRecord *player, TWorldInfo *world) {
  player->Y = -3.0f;
  player->Sink = 0.125f;
  player->Projectiles[0].X = 2.5f;
  player->Projectiles[KX_PROJECTILE_CAPACITY - 1].Type = KX_PROJECTILE_MINE;
  player->Projectiles[KX_PROJECTILE_CAPACITY - 1].Color = 0x00FF0000;
  player->ProjectileCount = 1000;
  player->Ammo[KX_WEAPON_ROCKETS] = 2;
  player->Dying = 1;
  player->Color = 0x00008000;
  player->EngineOn = 1;
  player->Lives = 8;
  player->Debris[KX_DEBRIS_CAPACITY - 1].Part = -1;
  player->Debris[KX_DEBRIS_CAPACITY - 1].VY = -0.01f;
  player->DebrisLast = 19;
  player->Landed = 1;
  player->BonusTimers[KX_BONUS_SHIELD] = 2000;
  player->BonusTimers[KX_BONUS_LANDING] = 7;
  player->RequestedWeapon = -2;
  player->IsBot = 1;

  world->LastBot = 2;
  world->Collisions = 1;
  world->Items[0].Kind = KX_BONUS_REPAIR;
  world->Items[KX_ITEM_CAPACITY - 1].Lifetime = 999;
  world->ItemCount = 10;
  world->MatchFragLimit = 50;
}
