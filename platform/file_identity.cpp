#include "file_identity.h"

#include <sys/stat.h>

#include <algorithm>

namespace platform {

FileIdentity IdentityOf(const struct stat& status) {
  FileIdentity identity;
  identity.regular = S_ISREG(status.st_mode);
  identity.directory = S_ISDIR(status.st_mode);
  identity.device = status.st_dev;
  identity.inode = status.st_ino;
  identity.links = status.st_nlink;
  return identity;
}

FileIdentity IdentityOf(int descriptor) {
  struct stat status;
  if (descriptor < 0 || fstat(descriptor, &status) != 0) return FileIdentity();
  return IdentityOf(status);
}

FileIdentity IdentityOfName(const char* path) {
  struct stat status;
  if (path == nullptr || stat(path, &status) != 0) return FileIdentity();
  return IdentityOf(status);
}

const char* RunFiles::AddInput(const char* name, const FileIdentity& identity) {
  DropVanished();
  for (const File& file : files_)
    if (file.written && file.identity.SameFileAs(identity)) return file.name.c_str();
  Record(name, identity, false);
  return nullptr;
}

void RunFiles::AddReadBack(const char* name, const FileIdentity& identity) {
  DropVanished();
  Record(name, identity, false);
}

const char* RunFiles::AddOutput(const char* name, const FileIdentity& identity) {
  DropVanished();
  for (const File& file : files_)
    if (file.identity.SameFileAs(identity)) return file.name.c_str();
  Record(name, identity, true);
  return nullptr;
}

// A file whose name no longer leads to it (removed, or replaced by another)
// is no file of the run any more; its inode may already belong to a new one.
void RunFiles::DropVanished() {
  files_.erase(std::remove_if(files_.begin(), files_.end(),
                              [](const File& file) {
                                return !IdentityOfName(file.name.c_str()).SameFileAs(file.identity);
                              }),
               files_.end());
}

// A file met again keeps one entry, with the roles of both meetings.
void RunFiles::Record(const char* name, const FileIdentity& identity, bool written) {
  if (!identity.regular) return;
  for (File& file : files_) {
    if (file.identity.SameFileAs(identity)) {
      file.written = file.written || written;
      return;
    }
  }
  files_.push_back(File{name, identity, written});
}

}  // namespace platform
