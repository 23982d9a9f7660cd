// guarded_call.h: running code the program did not write (a bot plug-in) so that a crash or a hang
// inside it comes back to the caller as a result, naming what happened, instead of ending the
// process; and reading a string from such code without trusting its end.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

enum class GuardedOutcome { Returned, Crashed, TimedOut };

struct GuardedResult {
  GuardedOutcome outcome = GuardedOutcome::Returned;
  int signal = 0;  // the fault's signal when it crashed
};

// Runs call(context) on this thread. A fault inside it (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT)
// or a run longer than time_limit_ms (0: no limit) unwinds straight back here: no destructor of
// the code in between runs and whatever locks it held stay held, so after anything but Returned
// the caller must not call that code again, and should wind up soon. Faults outside a guarded call
// reach whatever handled them before (the default action, or a sanitizer's report). Calls do not
// nest: a guarded call made from inside another is run unguarded.
GuardedResult RunGuarded(void (*call)(void*), void* context, unsigned time_limit_ms);

// "SIGSEGV" and the like.
std::string SignalName(int signal);

// The bytes of a zero-terminated string up to its terminator or `max` bytes, whichever comes
// first, copied without faulting: where the memory stops being readable before either, the copy
// stops there too.
std::string ReadForeignString(const char* text, size_t max);

// A record of `size` bytes handed to such code to write into: the last bytes of a page of its own,
// before an unmapped page, so that writing past its end faults at once, with a guard area of
// kGuardBytes before it whose pattern is checked after the call.
class GuardedRecord {
 public:
  static constexpr size_t kGuardBytes = 64;

  explicit GuardedRecord(size_t size);
  ~GuardedRecord();
  GuardedRecord(const GuardedRecord&) = delete;
  GuardedRecord& operator=(const GuardedRecord&) = delete;

  // Null when no page could be had (or the size is over a page less the guard).
  void* Data() const;
  // Lays the pattern down before a call; false afterwards when anything wrote over it.
  void ArmGuard();
  bool GuardIntact() const;

 private:
  size_t size_ = 0, page_ = 0;
  unsigned char* base_ = nullptr;
};

}  // namespace platform
