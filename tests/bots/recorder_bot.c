/* recorder_bot.c: a test plug-in that plays nothing and writes down everything it receives. It
 * reads records through raw byte offsets, not the header's members, so a layout mistake shared
 * by the header and the game would still show. */
#include <string.h>

#include "kestrix_bot.h"
#include "recorder_state.h"

static RecorderState state;
static TCopyPlayerRecordProc copy_record;
static TGetWorldInfoProc get_world;
static unsigned char record[KX_PLAYER_RECORD_SIZE];
static unsigned char world[KX_WORLD_INFO_SIZE];

static int32_t Int32At(const unsigned char *bytes, size_t offset) {
  int32_t v;
  memcpy(&v, bytes + offset, sizeof v);
  return v;
}

static float FloatAt(const unsigned char *bytes, size_t offset) {
  float v;
  memcpy(&v, bytes + offset, sizeof v);
  return v;
}

KX_BOT_EXPORT RecorderState *RecorderGetState(void) { return &state; }

const char *KX_BOT_CALL GetBotInfo(void) {
  /* The third name is missing on purpose. */
  static const char *const names[4] = {"Alpha", "Beta", NULL, "Delta"};
  return names[state.get_bot_info_calls++ % 4];
}

void KX_BOT_CALL RegisterDLL(TCopyPlayerRecordProc copy_player_record, TGetWorldInfoProc get_world_info,
                             int32_t seat) {
  int32_t n = state.register_count++;
  copy_record = copy_player_record;
  get_world = get_world_info;
  if (n >= RECORDER_MAX_REGISTER) return;
  state.register_seats[n] = seat;
  memset(record, 0xCD, sizeof record);
  copy_record((TPlayerRecord *)record, seat);
  state.register_record_seat[n] = Int32At(record, 48756);
  state.register_record_is_bot[n] = record[48824];
}

void KX_BOT_CALL ProcessAI(TKeyRecord *keys) {
  int32_t n = state.process_calls++;
  size_t i;
  if (n < RECORDER_MAX_CALLS) memcpy(state.keys_in[n], keys->Keys, 9);
  /* One byte per call, so each later call of the frame can show what the earlier ones left. */
  keys->Keys[n % 9] = (uint8_t)(n % 250 + 1);
  if (n < RECORDER_MAX_CALLS) memcpy(state.keys_out[n], keys->Keys, 9);

  memset(record, 0xCD, sizeof record);
  copy_record((TPlayerRecord *)record, state.copy_seat);
  state.copy_nonzero_bytes = 0;
  for (i = 0; i < sizeof record; ++i) state.copy_nonzero_bytes += record[i] != 0;
  state.copy_lives = Int32At(record, 48120);
  state.copy_rockets = Int32At(record, 48052 + 4);
  state.copy_shield_timer = Int32At(record, 48768 + 4);
  state.copy_projectile_count = Int32At(record, 48048);
  state.copy_seat_field = Int32At(record, 48756);

  memset(world, 0xAB, sizeof world);
  get_world((TWorldInfo *)world);
  memcpy(state.world_bytes_9_to_11, world + 9, 3);
  state.world_last_seat = Int32At(world, 0);
  state.world_last_bot = Int32At(world, 4);
  state.world_collisions = world[8];
  state.world_item0_x = FloatAt(world, 12);
  state.world_item0_kind = world[12 + 20];
  state.world_item_count = Int32At(world, 2812);
  state.world_time_left = FloatAt(world, 2816);
  state.world_frag_limit = Int32At(world, 2820);
}
