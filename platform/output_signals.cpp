#include "output_signals.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Signals that can arrive at any time and end the process by default. The
// real-time signals from SIGRTMIN to SIGRTMAX join them at run time: the C
// library keeps the ones below SIGRTMIN for itself.
constexpr int kAsynchronousSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1,
                                        SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                        SIGIO,   SIGPWR,  SIGSTKFLT};
// Raised by the instruction that runs: never blocked.
constexpr int kTraps[] = {SIGSYS, SIGTRAP};
// Faults of the program itself, served on the alternate stack.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// A fixed size: SIGSTKSZ is no constant on every C library.
constexpr size_t kAlternateStackSize = 64 * 1024;
alignas(16) char alternateStack[kAlternateStackSize];

// What OutputSignalsBlocked holds back: SIGABRT too, which a kill sends at
// any time (abort() unblocks it itself).
sigset_t AsynchronousSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kAsynchronousSignals) sigaddset(&set, signal);
  sigaddset(&set, SIGABRT);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  return set;
}

sigset_t HandledSet() {
  sigset_t set = AsynchronousSet();
  for (int signal : kTraps) sigaddset(&set, signal);
  for (int signal : kFaults) sigaddset(&set, signal);
  return set;
}

void OnEndingSignal(int signal) {
  const int savedErrno = errno;
  RemoveTemporariesOnSignal();
  // Ends the process by the signal's own action once the handler returns
  // (a fault comes back at once from the same instruction).
  ::signal(signal, SIG_DFL);
  ::raise(signal);
  errno = savedErrno;
}

void Serve(int signal, const struct sigaction& action) {
  struct sigaction before;
  if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) return;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void PrepareOutputSignals() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnEndingSignal;
  action.sa_mask = HandledSet();
  for (int signal : kAsynchronousSignals) Serve(signal, action);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) Serve(signal, action);
  for (int signal : kTraps) Serve(signal, action);
  if (!kServesFaults) return;
  stack_t stack;
  std::memset(&stack, 0, sizeof stack);
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  if (sigaltstack(&stack, nullptr) == 0) action.sa_flags = SA_ONSTACK;
  for (int signal : kFaults) Serve(signal, action);
}

OutputSignalsBlocked::OutputSignalsBlocked() {
  const sigset_t set = AsynchronousSet();
  sigprocmask(SIG_BLOCK, &set, &saved_);
}

OutputSignalsBlocked::~OutputSignalsBlocked() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace platform
