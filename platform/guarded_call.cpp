// guarded_call.cpp: see guarded_call.h. Faults and the time limit arrive as signals on the calling
// thread; the handler jumps back to the guard's sigsetjmp, on an alternate stack so that a plug-in
// that ran out of stack can still be reported.
#include "platform/guarded_call.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace platform {
namespace {

constexpr std::array<int, 5> kFaultSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// The time limit's signal: a real-time one, which nothing else in the program uses.
int TimeoutSignal() { return SIGRTMIN + 4; }

struct ThreadGuard {
  sigjmp_buf jump;
  volatile sig_atomic_t active = 0;
  bool timer_made = false;
  timer_t timer{};
  std::vector<char> alt_stack;
};

thread_local ThreadGuard guard;

struct sigaction previous[NSIG];

void OnSignal(int signal, siginfo_t* info, void* context) {
  if (guard.active) {
    guard.active = 0;
    siglongjmp(guard.jump, signal);
  }
  if (signal == TimeoutSignal()) return;  // a limit that ran out just as the call returned
  // Not ours: hand the fault to whoever had it before, or let the default action end the process.
  const struct sigaction& before = previous[signal];
  if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
    before.sa_sigaction(signal, info, context);
    return;
  }
  if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN && before.sa_handler) {
    before.sa_handler(signal);
    return;
  }
  ::signal(signal, SIG_DFL);
  if (signal == SIGABRT) raise(SIGABRT);  // the others fault again on return, now to the default
}

void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_sigaction = OnSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : kFaultSignals) sigaction(signal, &action, &previous[signal]);
  sigaction(TimeoutSignal(), &action, &previous[TimeoutSignal()]);
}

void PrepareThread() {
  if (guard.alt_stack.empty()) {
    guard.alt_stack.resize(std::max<size_t>(SIGSTKSZ, 64 * 1024));
    stack_t stack{};
    stack.ss_sp = guard.alt_stack.data();
    stack.ss_size = guard.alt_stack.size();
    sigaltstack(&stack, nullptr);
  }
  if (!guard.timer_made) {
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = TimeoutSignal();
    event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
    guard.timer_made = timer_create(CLOCK_MONOTONIC, &event, &guard.timer) == 0;
  }
}

void Arm(unsigned milliseconds) {
  if (!guard.timer_made) return;
  itimerspec when{};
  when.it_value.tv_sec = milliseconds / 1000;
  when.it_value.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  timer_settime(guard.timer, 0, &when, nullptr);
}

}  // namespace

GuardedResult RunGuarded(void (*call)(void*), void* context, unsigned time_limit_ms) {
  GuardedResult result;
  if (guard.active) {
    call(context);
    return result;
  }
  InstallHandlers();
  PrepareThread();
  const int signal = sigsetjmp(guard.jump, 1);
  if (signal == 0) {
    guard.active = 1;
    if (time_limit_ms > 0) Arm(time_limit_ms);
    call(context);
    guard.active = 0;
  } else if (signal == TimeoutSignal()) {
    result.outcome = GuardedOutcome::TimedOut;
  } else {
    result.outcome = GuardedOutcome::Crashed;
    result.signal = signal;
  }
  if (time_limit_ms > 0) Arm(0);
  return result;
}

std::string SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal " + std::to_string(signal);
  }
}

std::string ReadForeignString(const char* text, size_t max) {
  std::string out;
  if (text == nullptr || max == 0) return out;
  // The kernel checks the memory a pipe write reads from: an unreadable byte gives EFAULT where a
  // plain read would fault. A byte at a time, so that nothing past the terminator is touched (a
  // sanitizer would rightly call that reading past the string); names are short, and bounded.
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return out;
  for (const char* at = text; out.size() < max; ++at) {
    char byte = 0;
    if (write(pipe_ends[1], at, 1) != 1 || read(pipe_ends[0], &byte, 1) != 1 || byte == '\0') break;
    out.push_back(byte);
  }
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  return out;
}

namespace {
constexpr unsigned char kGuardPattern = 0xA5;
}

GuardedRecord::GuardedRecord(size_t size) : size_(size), page_(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
  if (size_ + kGuardBytes > page_) return;
  void* memory = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;
  base_ = static_cast<unsigned char*>(memory);
  mprotect(base_ + page_, page_, PROT_NONE);
}

GuardedRecord::~GuardedRecord() {
  if (base_) munmap(base_, 2 * page_);
}

void* GuardedRecord::Data() const { return base_ ? base_ + page_ - size_ : nullptr; }

void GuardedRecord::ArmGuard() {
  if (base_) std::memset(base_ + page_ - size_ - kGuardBytes, kGuardPattern, kGuardBytes);
}

bool GuardedRecord::GuardIntact() const {
  if (!base_) return true;
  const unsigned char* guard = base_ + page_ - size_ - kGuardBytes;
  return std::all_of(guard, guard + kGuardBytes, [](unsigned char b) { return b == kGuardPattern; });
}

}  // namespace platform
