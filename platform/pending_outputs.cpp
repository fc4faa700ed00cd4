#include "pending_outputs.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Plain storage only: the signal handler reads it.
struct Pending {
  char temporary[PATH_MAX];
  char target[PATH_MAX];
  char name[PATH_MAX];
  int tag;
  volatile sig_atomic_t active;
};

Pending pending[kMaxPendingOutputs];
int pendingCount = 0;  // slots used by this run, in the order of creation
char prefix[64] = ".tmp-";
int messagesDescriptor = STDERR_FILENO;

sigset_t StopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kStopSignals) sigaddset(&set, signal);
  return set;
}

// The stop signals wait while the record changes, and act once it is whole.
class StopSignalsBlocked {
 public:
  StopSignalsBlocked() {
    const sigset_t set = StopSignalSet();
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~StopSignalsBlocked() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  StopSignalsBlocked(const StopSignalsBlocked&) = delete;
  StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;

 private:
  sigset_t saved_;
};

void WriteAll(const char* text) {
  for (size_t left = std::strlen(text); left > 0;) {
    const ssize_t n = ::write(messagesDescriptor, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

// Safe in the signal handler: write(2) alone.
void RemoveTemporary(Pending& file) {
  file.active = 0;
  if (::unlink(file.temporary) == 0 || errno == ENOENT) return;
  WriteAll("cannot remove file ");
  WriteAll(file.temporary);
  WriteAll("\n");
}

void RemoveActive() {
  for (int i = 0; i < pendingCount; ++i)
    if (pending[i].active) RemoveTemporary(pending[i]);
}

void OnStopSignal(int signal) {
  const int savedErrno = errno;
  RemoveActive();
  // Ends the process by the signal's own action once the handler returns.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
  errno = savedErrno;
}

bool CopyText(char (&destination)[PATH_MAX], const char* text) {
  const size_t length = std::strlen(text);
  if (length >= sizeof destination) return false;
  std::memcpy(destination, text, length + 1);
  return true;
}

}  // namespace

void PrepareOutputSignals() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnStopSignal;
  action.sa_mask = StopSignalSet();
  for (int signal : kStopSignals) {
    struct sigaction before;
    if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

void StartPendingOutputs(const char* temporaryPrefix, std::FILE* messages) {
  DiscardPendingOutputs();
  std::snprintf(prefix, sizeof prefix, "%s", temporaryPrefix);
  messagesDescriptor = fileno(messages);
}

int CreatePendingOutput(const char* folder, const char* name, const char* target, int tag) {
  if (pendingCount == kMaxPendingOutputs) {
    errno = EMFILE;
    return -1;
  }
  StopSignalsBlocked blocked;
  Pending& file = pending[pendingCount];
  const int length =
      std::snprintf(file.temporary, sizeof file.temporary, "%s/%sXXXXXX", folder, prefix);
  if (length < 0 || static_cast<size_t>(length) >= sizeof file.temporary ||
      !CopyText(file.target, target) || !CopyText(file.name, name)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int descriptor = ::mkostemp(file.temporary, O_CLOEXEC);
  if (descriptor < 0) return -1;
  file.tag = tag;
  file.active = 1;
  ++pendingCount;
  return descriptor;
}

const char* PendingOutputWithTarget(const char* target) {
  for (int i = 0; i < pendingCount; ++i)
    if (pending[i].active && std::strcmp(pending[i].target, target) == 0) return pending[i].name;
  return nullptr;
}

CommitFailure CommitPendingOutputs() {
  CommitFailure failure;
  StopSignalsBlocked blocked;
  for (int i = 0; i < pendingCount; ++i) {
    Pending& file = pending[i];
    if (!file.active) continue;
    if (::rename(file.temporary, file.target) != 0) {
      failure.name = file.name;
      failure.tag = file.tag;
      RemoveActive();
      break;
    }
    file.active = 0;
  }
  pendingCount = 0;
  return failure;
}

void DiscardPendingOutputs() {
  StopSignalsBlocked blocked;
  std::fflush(nullptr);  // messages already buffered come first
  RemoveActive();
  pendingCount = 0;
}

}  // namespace platform
