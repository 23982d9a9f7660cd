/* only_info_bot.c: a library with GetBotInfo but neither RegisterDLL nor ProcessAI. */
#include <stddef.h>

__attribute__((visibility("default"))) const char *GetBotInfo(void) { return "Impostor"; }
