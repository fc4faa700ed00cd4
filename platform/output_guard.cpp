#include "output_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const char* SameFileAs(RunFiles& files, const char* path, const FileIdentity& identity,
                       const OutputRules& rules) {
  if (rules.check_before != nullptr)
    if (const char* name = rules.check_before(identity)) return name;
  if (const char* name = files.AddOutput(path, identity, rules.guarded)) return name;
  if (rules.check_after != nullptr) return rules.check_after(identity);
  return nullptr;
}

// Only a regular file has contents to lose and a mode worth restricting; a
// device such as /dev/null or /dev/full keeps both.
bool Prepare(int descriptor, const FileIdentity& identity, bool owner_only) {
  if (!identity.regular) return true;
  if (owner_only && ::fchmod(descriptor, S_IRUSR | S_IWUSR) != 0) return false;
  return ::ftruncate(descriptor, 0) == 0;
}

}  // namespace

GuardedOutput OpenGuardedOutput(RunFiles& files, const char* path, const OutputRules& rules) {
  GuardedOutput output;
  const int descriptor =
      ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, rules.owner_only ? 0600 : 0666);
  if (descriptor < 0) return output;
  const FileIdentity identity = IdentityOf(descriptor);
  output.same_as = SameFileAs(files, path, identity, rules);
  if (output.same_as == nullptr && Prepare(descriptor, identity, rules.owner_only))
    output.descriptor = descriptor;
  else
    ::close(descriptor);
  return output;
}

}  // namespace platform
