/*
 * Checks in order the folder's write and search access, then its append-only and immutable flags,
 * then for an existing target whether it is a mount root and the sticky-folder ownership rule. Any
 * failing system call gives false.
 */
#include "rename_rights.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {

bool HasEffectiveFowner() {
  __user_cap_header_struct header;
  std::memset(&header, 0, sizeof header);
  header.version = _LINUX_CAPABILITY_VERSION_3;
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3];
  std::memset(data, 0, sizeof data);
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

// The statx attributes that the file system reports and that are set.
bool HasAttribute(int folder, const char* name, int flags, unsigned long long attributes) {
  struct statx status;
  if (::statx(folder, name, flags, STATX_BASIC_STATS, &status) != 0) return false;
  return (status.stx_attributes & status.stx_attributes_mask & attributes) != 0;
}

}  // namespace

bool CanRenameOver(const OutputPlace& place, const struct stat* target) {
  const int folder = place.Folder();
  // AT_EACCESS checks with the effective ids, which the rename itself uses.
  if (::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0) return false;
  if (HasAttribute(folder, "", AT_EMPTY_PATH, STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE))
    return false;
  if (target == nullptr) return true;
  // AT_SYMLINK_NOFOLLOW judges a symlink at the name itself, not what it points to.
  if (HasAttribute(folder, place.Name().c_str(), AT_SYMLINK_NOFOLLOW, STATX_ATTR_MOUNT_ROOT))
    return false;
  struct stat folderStatus;
  if (::fstat(folder, &folderStatus) != 0) return false;
  if ((folderStatus.st_mode & S_ISVTX) == 0) return true;
  const uid_t user = ::geteuid();
  // In a sticky folder the caller must own the file or the folder, or hold CAP_FOWNER in its
  // effective set.
  return user == target->st_uid || user == folderStatus.st_uid || HasEffectiveFowner();
}

}  // namespace platform
