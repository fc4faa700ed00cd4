#include "output_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "output_place.h"
#include "pending_outputs.h"
#include "rename_rights.h"

namespace platform {

namespace {

// The checks of an output against the run's files, the program's own first;
// check_existing only for a file that the open did not create.
const char* SameFileAs(RunFiles& files, const char* path, const FileIdentity& identity,
                       const OutputRules& rules, bool existed) {
  if (rules.check_before != nullptr)
    if (const char* name = rules.check_before(identity)) return name;
  if (const char* name = files.AddOutput(path, identity)) return name;
  if (rules.check_existing != nullptr && existed) return rules.check_existing(identity);
  return nullptr;
}

// Only a regular file has contents to lose and a mode worth restricting; a
// device such as /dev/null or /dev/full keeps both.
bool Prepare(int descriptor, const FileIdentity& identity, bool owner_only) {
  if (!identity.regular) return true;
  if (owner_only && ::fchmod(descriptor, S_IRUSR | S_IWUSR) != 0) return false;
  return ::ftruncate(descriptor, 0) == 0;
}

// The output after its checks: emptied and handed on, or closed.
GuardedOutput Accept(int descriptor, const FileIdentity& identity, const OutputRules& rules) {
  GuardedOutput output;
  if (Prepare(descriptor, identity, rules.owner_only)) {
    output.status = GuardedOutput::kOpen;
    output.descriptor = descriptor;
  } else {
    ::close(descriptor);
  }
  return output;
}

GuardedOutput Refuse(int descriptor, GuardedOutput::Status status, const char* same_as = nullptr) {
  if (descriptor >= 0) ::close(descriptor);
  GuardedOutput output;
  output.status = status;
  output.same_as = same_as;
  return output;
}

int OpenInPlace(const char* path, const OutputRules& rules) {
  return ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, rules.owner_only ? 0600 : 0666);
}

bool Exists(const char* path) {
  struct stat status;
  return ::stat(path, &status) == 0;
}

// A new file gets what the umask leaves of 0666, as an open would give it.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

GuardedOutput OpenGuardedOutput(RunFiles& files, const char* path, const OutputRules& rules) {
  const bool existed = Exists(path);
  // A FIFO read back must not block the open: it is refused below.
  const int descriptor = rules.read_back
                             ? ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666)
                             : OpenInPlace(path, rules);
  if (descriptor < 0)
    return Refuse(-1, rules.read_back && (errno == ENXIO || errno == EISDIR)
                          ? GuardedOutput::kNoRegularFile
                          : GuardedOutput::kCannotCreate);
  if (rules.read_back) ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  const FileIdentity identity = IdentityOf(descriptor);
  if (const char* same_as = SameFileAs(files, path, identity, rules, existed))
    return Refuse(descriptor, GuardedOutput::kSameFile, same_as);
  if (rules.read_back && !identity.regular)
    return Refuse(descriptor, GuardedOutput::kNoRegularFile);
  return Accept(descriptor, identity, rules);
}

namespace {

// The standard stream that is the regular file status describes: an output
// written there would be mixed with the console's lines.
const char* StandardStreamThatIs(const struct stat& status) {
  const struct {
    int descriptor;
    const char* name;
  } streams[] = {{STDOUT_FILENO, "standard output"}, {STDERR_FILENO, "standard error"}};
  for (const auto& stream : streams)
    if (IdentityOf(stream.descriptor).SameFileAs(IdentityOf(status))) return stream.name;
  return nullptr;
}

// The file at place, opened for writing without emptying it and without
// waiting for a FIFO's reader: the descriptor, or -1. It must be the file
// that expected describes; a mismatch (the file changed since it was looked
// at) is told by mismatch.
int Probe(const OutputPlace& place, const char* path, const struct stat& expected, bool& mismatch) {
  mismatch = false;
  // A file reached through a link of /proc is opened by that link.
  const int descriptor = place.Found() ? ::openat(place.Folder(), place.Name().c_str(),
                                                  O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)
                                       : ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    mismatch = errno == ELOOP || errno == ENOENT;
    return -1;
  }
  if (!IdentityOf(descriptor).SameFileAs(IdentityOf(expected))) {
    mismatch = true;
    ::close(descriptor);
    return -1;
  }
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return descriptor;
}

// A replaced file's owner and group go to its successor where the runner
// may give them (the group alone for a group the runner belongs to), then
// its permission bits: a change of owner may clear mode bits.
bool TakeOver(int descriptor, const struct stat* replaced, const OutputRules& rules) {
  if (rules.owner_only) return true;  // 0600 and the runner's from the start
  if (replaced != nullptr && ::fchown(descriptor, replaced->st_uid, replaced->st_gid) != 0 &&
      errno == EPERM)
    (void)::fchown(descriptor, static_cast<uid_t>(-1), replaced->st_gid);
  return ::fchmod(descriptor, replaced != nullptr ? (replaced->st_mode & 0777) : NewFileMode()) ==
         0;
}

GuardedOutput Opened(int descriptor) {
  GuardedOutput output;
  output.status = GuardedOutput::kOpen;
  output.descriptor = descriptor;
  return output;
}

// The copy route for the file open at probe: a staging file to be copied
// into it at the commit. An owner-only output is restricted first, and only
// in a file of the runner's, so that its bytes never reach another user's.
GuardedOutput Stage(int probe, const struct stat& target, OutputPlace& place, const char* path,
                    const OutputRules& rules, int tag) {
  if (rules.owner_only && (target.st_uid != ::geteuid() || ::fchmod(probe, S_IRUSR | S_IWUSR) != 0))
    return Refuse(probe, GuardedOutput::kCannotCreate);
  const int descriptor = CreateStagedOutput(probe, place, path, tag);
  if (descriptor < 0) return Refuse(probe, GuardedOutput::kCannotCreate);
  return Opened(descriptor);
}

enum class Attempt { kDone, kAgain };

// One look at the file path leads to and the decision it gives; kAgain when
// the file changed between the look and the open.
Attempt TryFinalOutput(RunFiles& files, const char* path, const OutputRules& rules, int tag,
                       GuardedOutput& result) {
  // stat follows every link, /dev/stdout and /proc/self/fd/N included: a
  // name that leads to no regular file is written directly.
  struct stat named;
  const bool leads = ::stat(path, &named) == 0;
  if ((leads && !S_ISREG(named.st_mode)) || (!leads && errno != ENOENT)) {
    result = OpenGuardedOutput(files, path, rules);
    return Attempt::kDone;
  }
  if (leads)
    if (const char* stream = StandardStreamThatIs(named)) {
      result = Refuse(-1, GuardedOutput::kSameFile, stream);
      return Attempt::kDone;
    }
  OutputPlace place;
  if (!place.Find(path) && !(leads && place.AtProcessLink())) {
    result = OpenGuardedOutput(files, path, rules);  // fails as it would in place
    return Attempt::kDone;
  }

  // A file that is there must be one the runner may write, as in place.
  int probe = -1;
  FileIdentity identity;
  if (leads) {
    bool mismatch = false;
    probe = Probe(place, path, named, mismatch);
    if (mismatch) return Attempt::kAgain;
    if (probe < 0) {
      result = Refuse(-1, GuardedOutput::kCannotCreate);
      return Attempt::kDone;
    }
    identity = IdentityOf(probe);
  }
  const char* same_as = SameFileAs(files, path, identity, rules, leads);
  if (same_as == nullptr) same_as = PendingOutputWithTarget(place);
  if (same_as != nullptr) {
    result = Refuse(probe, GuardedOutput::kSameFile, same_as);
    return Attempt::kDone;
  }

  const struct stat* replaced = leads ? &named : nullptr;
  if (place.Found() && CanRenameOver(place, replaced)) {
    const int descriptor = CreatePendingOutput(place, path, tag);
    if (descriptor >= 0) {
      if (probe >= 0) ::close(probe);
      result = TakeOver(descriptor, replaced, rules)
                   ? Opened(descriptor)
                   : Refuse(descriptor, GuardedOutput::kWriteError);
      return Attempt::kDone;
    }
    // A folder that takes no new file may still hold a writable output.
    if (errno != EACCES && errno != EPERM && errno != EROFS) {
      result = Refuse(probe, GuardedOutput::kWriteError);
      return Attempt::kDone;
    }
  }
  // No rename (or no folder to rename in, behind a link of /proc): a file
  // that is there is copied into at the commit; a new one cannot be made.
  result = leads ? Stage(probe, named, place, path, rules, tag)
                 : Refuse(-1, GuardedOutput::kCannotCreate);
  return Attempt::kDone;
}

}  // namespace

GuardedOutput OpenFinalOutput(RunFiles& files, const char* path, const OutputRules& rules,
                              int tag) {
  GuardedOutput result;
  if (TryFinalOutput(files, path, rules, tag, result) == Attempt::kDone) return result;
  if (TryFinalOutput(files, path, rules, tag, result) == Attempt::kDone) return result;
  return Refuse(-1, GuardedOutput::kCannotCreate);
}

const char* FinalOutputAt(const char* path) {
  OutputPlace place;
  if (!place.Find(path)) return nullptr;
  return PendingOutputWithTarget(place);
}

}  // namespace platform
