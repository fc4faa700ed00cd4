#include "pending_outputs.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "output_signals.h"

namespace platform {

namespace {

constexpr char kStagingFolder[] = "/tmp";
constexpr int kRandomCharacters = 6;

// Plain storage only: the signal handler reads it.
struct Pending {
  int folder;  // the target's folder, by descriptor
  dev_t folderDevice;
  ino_t folderInode;
  char target[NAME_MAX + 1];  // the name in that folder
  char temporary[NAME_MAX + 1];
  char name[PATH_MAX];  // the final output as the run names it
  int tag;
  int copyTarget;  // staged: the target, open for writing; else -1
  int staging;     // staged: the staging file; else -1
  volatile sig_atomic_t active;
};

Pending pending[kMaxPendingOutputs];
int pendingCount = 0;  // slots used by this run, in the order of creation
char prefix[64] = ".tmp-";
int messagesDescriptor = STDERR_FILENO;

void WriteAll(const char* text) {
  for (size_t left = std::strlen(text); left > 0;) {
    const ssize_t n = ::write(messagesDescriptor, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

// Safe in the signal handler: unlinkat(2) and write(2) alone. A staged
// output leaves nothing to remove: its staging file has no name.
void RemoveTemporary(Pending& file) {
  file.active = 0;
  if (file.staging >= 0) return;
  if (::unlinkat(file.folder, file.temporary, 0) == 0 || errno == ENOENT) return;
  WriteAll("cannot remove file ");
  WriteAll(file.temporary);
  WriteAll("\n");
}

void RemoveActive() {
  for (int i = 0; i < pendingCount; ++i)
    if (pending[i].active) RemoveTemporary(pending[i]);
}

void CloseDescriptor(int& descriptor) {
  if (descriptor >= 0) ::close(descriptor);
  descriptor = -1;
}

// Every descriptor of the run's record closed and the record emptied; the
// temporary files are removed or renamed by then.
void ReleaseAll() {
  for (int i = 0; i < pendingCount; ++i) {
    CloseDescriptor(pending[i].folder);
    CloseDescriptor(pending[i].copyTarget);
    CloseDescriptor(pending[i].staging);
  }
  pendingCount = 0;
}

bool CopyText(char* destination, size_t size, const char* text) {
  const size_t length = std::strlen(text);
  if (length >= size) return false;
  std::memcpy(destination, text, length + 1);
  return true;
}

// A free slot taking place's folder and the names; nullptr with errno.
Pending* NewSlot(OutputPlace& place, const char* name, int tag) {
  if (pendingCount == kMaxPendingOutputs) {
    errno = EMFILE;
    return nullptr;
  }
  Pending& file = pending[pendingCount];
  if (!CopyText(file.target, sizeof file.target, place.Name().c_str()) ||
      !CopyText(file.name, sizeof file.name, name)) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  // A file reached through a link of /proc has no folder: it is compared
  // by its own identity alone.
  file.folderDevice = place.Found() ? place.FolderDevice() : 0;
  file.folderInode = place.Found() ? place.FolderInode() : 0;
  file.tag = tag;
  file.folder = -1;
  file.copyTarget = -1;
  file.staging = -1;
  return &file;
}

// The slot in the record: from now on the handler and the commit serve it.
void Enter(Pending& file, OutputPlace& place) {
  file.folder = place.ReleaseFolder();
  file.active = 1;
  ++pendingCount;
}

void RandomName(char* out) {
  static const char kCharacters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[kRandomCharacters];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long mix =
        static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(::getpid()) << 16);
    for (unsigned char& byte : bytes) {
      byte = static_cast<unsigned char>(mix);
      mix = mix * 6364136223846793005UL + 1442695040888963407UL;
    }
  }
  for (int i = 0; i < kRandomCharacters; ++i) out[i] = kCharacters[bytes[i] % 62];
  out[kRandomCharacters] = '\0';
}

// A new file of the staging folder that no name leads to, even after
// SIGKILL; where the file system has no unnamed files, one made and
// removed at once.
int OpenStagingFile() {
  int descriptor = ::open(kStagingFolder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return descriptor;
  char path[sizeof kStagingFolder + sizeof prefix + kRandomCharacters + 1];
  std::snprintf(path, sizeof path, "%s/%sXXXXXX", kStagingFolder, prefix);
  descriptor = ::mkostemp(path, O_CLOEXEC);
  if (descriptor >= 0) ::unlink(path);
  return descriptor;
}

bool WriteWhole(int descriptor, const char* bytes, size_t length, off_t offset) {
  while (length > 0) {
    const ssize_t n = ::pwrite(descriptor, bytes, length, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

// The staging file's bytes into the target, which keeps its inode; false
// on any error, the close's included.
bool CopyIntoTarget(Pending& file) {
  if (::ftruncate(file.copyTarget, 0) != 0) return false;
  static char buffer[1 << 16];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(file.staging, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (!WriteWhole(file.copyTarget, buffer, static_cast<size_t>(n), offset)) return false;
    offset += n;
  }
  const int target = std::exchange(file.copyTarget, -1);
  return ::close(target) == 0;
}

// Room for the copy's new length before any output changes; the bytes of
// the target stay. Only a lack of room says no: a file system without
// fallocate goes on to the copy.
bool HasRoom(const Pending& file) {
  struct stat staged;
  if (::fstat(file.staging, &staged) != 0) return false;
  if (staged.st_size == 0) return true;
  if (::fallocate(file.copyTarget, FALLOC_FL_KEEP_SIZE, 0, staged.st_size) == 0) return true;
  return errno != ENOSPC && errno != EDQUOT;
}

CommitFailure FailedAt(const Pending& file, bool copy) {
  CommitFailure failure;
  failure.name = file.name;
  failure.tag = file.tag;
  failure.copy = copy;
  RemoveActive();
  return failure;
}

CommitFailure CommitAll() {
  for (int i = 0; i < pendingCount; ++i)
    if (pending[i].active && pending[i].staging >= 0 && !HasRoom(pending[i]))
      return FailedAt(pending[i], true);
  for (int i = 0; i < pendingCount; ++i) {
    Pending& file = pending[i];
    if (!file.active || file.staging < 0) continue;
    if (!CopyIntoTarget(file)) return FailedAt(file, true);
    file.active = 0;
  }
  for (int i = 0; i < pendingCount; ++i) {
    Pending& file = pending[i];
    if (!file.active) continue;
    if (::renameat(file.folder, file.temporary, file.folder, file.target) != 0)
      return FailedAt(file, false);
    file.active = 0;
  }
  return CommitFailure();
}

}  // namespace

void RemoveTemporariesOnSignal() { RemoveActive(); }

void StartPendingOutputs(const char* temporaryPrefix, std::FILE* messages) {
  DiscardPendingOutputs();
  std::snprintf(prefix, sizeof prefix, "%s", temporaryPrefix);
  messagesDescriptor = fileno(messages);
}

int CreatePendingOutput(OutputPlace& place, const char* name, int tag) {
  OutputSignalsBlocked blocked;
  Pending* file = NewSlot(place, name, tag);
  if (file == nullptr) return -1;
  const size_t prefixLength = std::strlen(prefix);
  if (prefixLength + kRandomCharacters >= sizeof file->temporary) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(file->temporary, prefix, prefixLength);
  for (;;) {
    RandomName(file->temporary + prefixLength);
    const int descriptor =
        ::openat(place.Folder(), file->temporary, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
      Enter(*file, place);
      return descriptor;
    }
    if (errno != EEXIST) return -1;
  }
}

int CreateStagedOutput(int target, OutputPlace& place, const char* name, int tag) {
  OutputSignalsBlocked blocked;
  Pending* file = NewSlot(place, name, tag);
  if (file == nullptr) return -1;
  const int staging = OpenStagingFile();
  if (staging < 0) return -1;
  // The writer closes its own descriptor; the record keeps the other.
  const int writer = ::fcntl(staging, F_DUPFD_CLOEXEC, 0);
  if (writer < 0) {
    ::close(staging);
    return -1;
  }
  file->temporary[0] = '\0';
  file->copyTarget = target;
  file->staging = staging;
  Enter(*file, place);
  return writer;
}

const char* PendingOutputWithTarget(const OutputPlace& place) {
  if (!place.Found()) return nullptr;
  for (int i = 0; i < pendingCount; ++i) {
    const Pending& file = pending[i];
    if (file.active && file.folderDevice == place.FolderDevice() &&
        file.folderInode == place.FolderInode() && place.Name() == file.target)
      return file.name;
  }
  return nullptr;
}

CommitFailure CommitPendingOutputs() {
  OutputSignalsBlocked blocked;
  const CommitFailure failure = CommitAll();
  ReleaseAll();
  return failure;
}

void DiscardPendingOutputs() {
  OutputSignalsBlocked blocked;
  std::fflush(nullptr);  // messages already buffered come first
  RemoveActive();
  ReleaseAll();
}

}  // namespace platform
