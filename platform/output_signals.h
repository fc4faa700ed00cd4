// The signals that would end a run while final outputs are pending: each
// removes the run's temporary files first and then ends the process by its
// own default action, so the status and any core dump stay what they were.
#pragma once

#include <signal.h>

namespace platform {

// A build with AddressSanitizer leaves the faults to its own reports.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kServesFaults = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kServesFaults = false;
#else
constexpr bool kServesFaults = true;
#endif
#else
constexpr bool kServesFaults = true;
#endif

// Once per process, before the first output: SIGPIPE and SIGXFSZ ignored,
// so that a closed pipe and a file-size limit are write errors; every other
// signal that would end the process and can be caught removes the temporary
// files first, unless it was ignored at the start (nohup). The faults
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) are served on a stack of their
// own, so that a stack overflow is served too; a build with AddressSanitizer
// leaves them to its own reports.
void PrepareOutputSignals();

// Holds back the signals that can arrive at any time while the record of
// the temporary files changes or the outputs are put in place; they act
// once it is whole. Faults are never held: a held fault ends the process
// without its handler.
class OutputSignalsBlocked {
 public:
  OutputSignalsBlocked();
  ~OutputSignalsBlocked();
  OutputSignalsBlocked(const OutputSignalsBlocked&) = delete;
  OutputSignalsBlocked& operator=(const OutputSignalsBlocked&) = delete;

 private:
  sigset_t saved_;
};

// Removes the temporary files of the run: write(2), unlinkat(2) and plain
// storage alone, safe in a signal handler. Defined with the record.
void RemoveTemporariesOnSignal();

}  // namespace platform
