#include "same_file.h"

#include <cstring>

#include "file_identity.h"

// By device and inode. A name that leads nowhere names no other file, and
// two names of one device or pipe (such as /dev/null) count as two: it holds
// nothing that an output could destroy.
bool SameFile(const char* first, const char* second) {
  if (std::strcmp(first, second) == 0) return true;
  return platform::IdentityOfName(first).SameFileOrFolderAs(platform::IdentityOfName(second));
}
