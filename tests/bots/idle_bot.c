/* idle_bot.c: a complete plug-in that never presses anything. */
#include "kestrix_bot.h"

/* Returns a string literal, so the name stays valid for as long as the library is loaded. */
const char *KX_BOT_CALL GetBotInfo(void) { return "Idle"; }

void KX_BOT_CALL RegisterDLL(TCopyPlayerRecordProc copy_player_record, TGetWorldInfoProc get_world_info,
                             int32_t seat) {
  (void)copy_player_record;
  (void)get_world_info;
  (void)seat;
}

void KX_BOT_CALL ProcessAI(TKeyRecord *keys) {
  int k;
  /* Clears every key byte, so nothing the record held on entry is left pressed. */
  for (k = 0; k < KX_KEY_COUNT; ++k) keys->Keys[k] = 0;
}
