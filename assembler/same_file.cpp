#include "same_file.h"

#include <cstring>

#include "file_identity.h"

// By device and inode. A name that leads nowhere names no other file, and
// two names of one device or pipe (such as /dev/null) count as two: it holds
// nothing that an output could destroy.
bool SameFile(const char* first, const char* second) {
  if (std::strcmp(first, second) == 0) return true;
  const platform::FileIdentity a = platform::IdentityOfName(first);
  const platform::FileIdentity b = platform::IdentityOfName(second);
  return (a.regular || a.directory) && (b.regular || b.directory) && a.device == b.device &&
         a.inode == b.inode;
}
