/* data_export_bot.c: a plug-in whose ProcessAI is exported as data, not as a function: jumping
 * into it would run bytes that were never code. Built without the SDK header, which would declare
 * the name as a function. */
#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))

EXPORT const char *GetBotInfo(void) { return "Data"; }

EXPORT void RegisterDLL(void *copy_player_record, void *get_world_info, int32_t seat) {
  (void)copy_player_record;
  (void)get_world_info;
  (void)seat;
}

EXPORT const unsigned char ProcessAI[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
