/* recorder_state.h: what the recording test plug-in saw, shared with the tests that load it. */
#ifndef KX_RECORDER_STATE_H
#define KX_RECORDER_STATE_H

#include <stdint.h>

#define RECORDER_MAX_REGISTER 8
#define RECORDER_MAX_CALLS 64

typedef struct RecorderState {
  /* RegisterDLL: the seats given, and what CopyPlayerRecord returned for that seat right then. */
  int32_t register_count;
  int32_t register_seats[RECORDER_MAX_REGISTER];
  int32_t register_record_seat[RECORDER_MAX_REGISTER];
  uint8_t register_record_is_bot[RECORDER_MAX_REGISTER];

  int32_t get_bot_info_calls;

  /* ProcessAI: the key bytes found on entry and left on return, per call. */
  int32_t process_calls;
  uint8_t keys_in[RECORDER_MAX_CALLS][9];
  uint8_t keys_out[RECORDER_MAX_CALLS][9];

  /* Set by the test: the seat whose record each ProcessAI call copies. */
  int32_t copy_seat;
  /* Read by the plug-in from raw bytes at the documented offsets of the last copy. */
  int32_t copy_nonzero_bytes;
  int32_t copy_lives;            /* 48120 */
  int32_t copy_rockets;          /* 48052 + 4 */
  int32_t copy_shield_timer;     /* 48768 + 4 */
  int32_t copy_projectile_count; /* 48048 */
  int32_t copy_seat_field;       /* 48756 */

  /* The world info of the last ProcessAI call, read the same way; the buffer starts as 0xAB. */
  uint8_t world_bytes_9_to_11[3];
  int32_t world_last_seat;  /* 0 */
  int32_t world_last_bot;   /* 4 */
  uint8_t world_collisions; /* 8 */
  float world_item0_x;      /* 12 */
  uint8_t world_item0_kind; /* 12 + 20 */
  int32_t world_item_count; /* 2812 */
  float world_time_left;    /* 2816 */
  int32_t world_frag_limit; /* 2820 */
} RecorderState;

#endif
