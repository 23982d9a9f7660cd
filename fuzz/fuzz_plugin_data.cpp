// fuzz_plugin_data.cpp: what the host reads from a bot plug-in: the name behind the pointer
// GetBotInfo returns, and the key record ProcessAI writes into.
//
// Input: one byte choosing how much of the rest is the name, the name's bytes (placed so that they
// end where readable memory ends, as a hostile plug-in can place them), then pairs of (offset,
// value) that a pretend ProcessAI writes relative to the key record, from the guard area before it
// up to the record's last byte.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/guarded_call.h"

namespace {

constexpr size_t kNameBound = 64;
constexpr size_t kKeyBytes = 9;  // the key record's size

// A page of name bytes ending where the next, unmapped page begins.
struct NamePage {
  NamePage() {
    page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* m = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base = static_cast<char*>(m);
    mprotect(base + page, page, PROT_NONE);
  }
  size_t page = 0;
  char* base = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static NamePage names;
  static platform::GuardedRecord keys(kKeyBytes);
  if (size == 0 || keys.Data() == nullptr) return 0;
  const size_t name_length = std::min<size_t>(data[0], size - 1) % names.page;
  const char* name_bytes = reinterpret_cast<const char*>(data + 1);

  // The name: whatever comes first of its terminator, the bound and the end of readable memory.
  char* name = names.base + names.page - name_length;
  std::memcpy(name, name_bytes, name_length);
  const std::string read = platform::ReadForeignString(name, kNameBound);
  const size_t terminator = std::find(name, name + name_length, '\0') - name;
  const size_t expected = std::min({terminator, name_length, kNameBound});
  if (read.size() != expected || std::memcmp(read.data(), name, expected) != 0) __builtin_trap();

  // The key record: writes inside it come back as written; the guard is reported changed exactly
  // when what was written before the record leaves it other than its pattern (writing the
  // pattern's own value cannot be seen, and does no harm).
  constexpr size_t kGuard = platform::GuardedRecord::kGuardBytes;
  keys.ArmGuard();
  auto* record = static_cast<uint8_t*>(keys.Data());
  uint8_t shadow[kGuard + kKeyBytes];
  std::memset(shadow, 0xA5, kGuard);
  std::memset(shadow + kGuard, 0, kKeyBytes);
  std::memset(record, 0, kKeyBytes);
  for (size_t i = 1 + name_length; i + 1 < size; i += 2) {
    const size_t at = data[i] % (kGuard + kKeyBytes);
    record[static_cast<long>(at) - static_cast<long>(kGuard)] = data[i + 1];
    shadow[at] = data[i + 1];
  }
  const bool guard_as_laid = std::all_of(shadow, shadow + kGuard, [](uint8_t b) { return b == 0xA5; });
  if (keys.GuardIntact() != guard_as_laid) __builtin_trap();
  if (std::memcmp(record, shadow + kGuard, kKeyBytes) != 0) __builtin_trap();
  return 0;
}
