/* hostile_bot.c: plug-ins that break the rules the way a careless or hostile one could, one kind
 * per build (HOSTILE_KIND): each is otherwise a complete, idle plug-in. */
#define _GNU_SOURCE
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include "kestrix_bot.h"

#define UNTERMINATED_NAME 1
#define HUGE_NAME 2
#define WRITES_BEFORE_KEYS 3
#define CRASHES 4
#define SLEEPS 5
#define SLOW 6
#define WRITES_PAST_KEYS 7

#if HOSTILE_KIND == HUGE_NAME
/* Built when the library is loaded, not in GetBotInfo: filling 256 MB can take longer than the
 * host allows one call on a busy machine, and the test is about the host's reading, not this. */
static char *huge_name = NULL;
__attribute__((constructor)) static void BuildHugeName(void) {
  const size_t size = (size_t)256 << 20;
  huge_name = malloc(size + 1);
  if (!huge_name) return;
  memset(huge_name, 'N', size);
  huge_name[size] = '\0';
}
#endif

const char *KX_BOT_CALL GetBotInfo(void) {
#if HOSTILE_KIND == UNTERMINATED_NAME
  /* Eight letters at the very end of a page, with nothing readable after them. */
  static char *name = NULL;
  if (!name) {
    const long page = sysconf(_SC_PAGESIZE);
    char *two = mmap(NULL, (size_t)(2 * page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (two == MAP_FAILED) return "mmap failed";
    mprotect(two + page, (size_t)page, PROT_NONE);
    name = two + page - 8;
    memset(name, 'X', 8);
  }
  return name;
#elif HOSTILE_KIND == HUGE_NAME
  return huge_name ? huge_name : "malloc failed";
#else
  return "Hostile";
#endif
}

void KX_BOT_CALL RegisterDLL(TCopyPlayerRecordProc copy_player_record, TGetWorldInfoProc get_world_info,
                             int32_t seat) {
  (void)copy_player_record;
  (void)get_world_info;
  (void)seat;
}

/* Read by the tests, to see whether the host called again. */
__attribute__((visibility("default"))) int HostileProcessCalls = 0;

void KX_BOT_CALL ProcessAI(TKeyRecord *keys) {
  (void)keys;
  ++HostileProcessCalls;
#if HOSTILE_KIND == WRITES_BEFORE_KEYS
  memset((unsigned char *)keys - 32, 0x11, 32);
#elif HOSTILE_KIND == WRITES_PAST_KEYS
  memset(keys, 0x11, 64);
#elif HOSTILE_KIND == CRASHES
  *(volatile int *)(keys->Keys[0] == 0x7F ? (void *)keys : NULL) = 1;
#elif HOSTILE_KIND == SLEEPS
  {
    struct timespec ten = {10, 0};
    while (nanosleep(&ten, &ten) != 0) {
    }
  }
#elif HOSTILE_KIND == SLOW
  {
    struct timespec two_ms = {0, 2000000};
    nanosleep(&two_ms, NULL);
  }
#endif
}
