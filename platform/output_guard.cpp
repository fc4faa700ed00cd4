#include "output_guard.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "pending_outputs.h"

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

// The file that path leads to through symbolic links: target names it, and
// is the last name of the chain when that file is not there yet. False for
// a loop or a name that cannot be read.
bool LeadsTo(const char* path, std::string& target) {
  constexpr int kMaxLinks = 40;
  target = path;
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    struct stat status;
    if (::lstat(target.c_str(), &status) != 0) return errno == ENOENT;
    if (!S_ISLNK(status.st_mode)) return true;
    char link[PATH_MAX];
    const ssize_t length = ::readlink(target.c_str(), link, sizeof link - 1);
    if (length < 0) return false;
    link[length] = '\0';
    const size_t slash = target.rfind('/');
    if (link[0] == '/' || slash == std::string::npos)
      target = link;
    else
      target = target.substr(0, slash + 1) + link;
  }
  return false;
}

// target as the path of its real folder and its own name: one text for
// every name of the same place. False when the folder is not there.
bool Canonical(const std::string& target, std::string& folder, std::string& canonical) {
  const size_t slash = target.rfind('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") return false;
  const std::string parent = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : target.substr(0, slash);
  char real[PATH_MAX];
  if (::realpath(parent.c_str(), real) == nullptr) return false;
  folder = real;
  canonical = folder + (folder == "/" ? "" : "/") + base;
  return true;
}

// The real folder of the file that path leads to and the file's canonical
// path in it; false when the name cannot be followed or the folder is not
// there.
bool Locate(const char* path, std::string& folder, std::string& canonical) {
  std::string target;
  return LeadsTo(path, target) && Canonical(target, folder, canonical);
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

GuardedOutput OpenFinalOutput(RunFiles& files, const char* path, const OutputRules& rules,
                              int tag) {
  // A name that cannot be followed fails to open in place as well.
  std::string folder;
  std::string canonical;
  if (!Locate(path, folder, canonical)) return OpenGuardedOutput(files, path, rules);
  struct stat status;
  const bool exists = ::stat(canonical.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) return OpenGuardedOutput(files, path, rules);

  // A file that is there must be one the runner may write, as in place.
  int existing = -1;
  FileIdentity identity;
  if (exists) {
    existing = ::open(canonical.c_str(), O_WRONLY | O_CLOEXEC);
    if (existing < 0) return Refuse(-1, GuardedOutput::kCannotCreate);
    identity = IdentityOf(existing);
  }
  const char* same_as = SameFileAs(files, path, identity, rules, exists);
  if (same_as == nullptr) same_as = PendingOutputWithTarget(canonical.c_str());
  if (same_as != nullptr) return Refuse(existing, GuardedOutput::kSameFile, same_as);

  const int descriptor = CreatePendingOutput(folder.c_str(), path, canonical.c_str(), tag);
  if (descriptor < 0) {
    // A folder that takes no new file may still hold a writable output.
    if (errno != EACCES && errno != EPERM && errno != EROFS)
      return Refuse(existing, GuardedOutput::kWriteError);
    if (existing >= 0) return Accept(existing, identity, rules);
    const int created = OpenInPlace(path, rules);
    if (created < 0) return Refuse(-1, GuardedOutput::kCannotCreate);
    const FileIdentity made = IdentityOf(created);
    files.AddOutput(path, made);  // new: the same file as nothing of the run
    return Accept(created, made, rules);
  }
  if (existing >= 0) ::close(existing);
  // The temporary file is its owner's alone from the start; it takes the
  // mode of the file it replaces, or of a new file.
  if (!rules.owner_only &&
      ::fchmod(descriptor, exists ? (status.st_mode & 0777) : NewFileMode()) != 0)
    return Refuse(descriptor, GuardedOutput::kWriteError);
  GuardedOutput output;
  output.status = GuardedOutput::kOpen;
  output.descriptor = descriptor;
  return output;
}

const char* FinalOutputAt(const char* path) {
  std::string folder;
  std::string canonical;
  if (!Locate(path, folder, canonical)) return nullptr;
  return PendingOutputWithTarget(canonical.c_str());
}

}  // namespace platform
