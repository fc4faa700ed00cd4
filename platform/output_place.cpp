/*
 * Resolves a path to the folder that holds its final file and that file's name there, following
 * symbolic links one at a time through O_PATH descriptors and stopping at a link of /proc. An
 * OutputPlace owns its folder descriptor: moving it hands the descriptor over, and ReleaseFolder
 * gives it away. Find must succeed before Folder, Name or SamePlaceAs mean anything.
 */
#include "output_place.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "file_identity.h"

namespace platform {

namespace {

// When Find meets a link with 40 already followed, it gives up with ELOOP.
constexpr int kMaxLinks = 40;

// The text of the link name in folder; false when it cannot be read.
bool ReadLink(int folder, const std::string& name, std::string& text) {
  struct stat status;
  if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // The size a link reports can be 0 (as under /proc) or change meanwhile:
  // the buffer grows until the text fits with room to spare.
  std::string buffer(static_cast<size_t>(status.st_size) + 1 > 256 ? status.st_size + 1 : 256,
                     '\0');
  for (;;) {
    // A length equal to the buffer size may be cut short, so only a shorter one is taken: a
    // 256-byte result in a 256-byte buffer doubles it to 512 and reads again.
    const ssize_t length = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
    if (length < 0) return false;
    if (static_cast<size_t>(length) < buffer.size()) {
      text.assign(buffer.data(), static_cast<size_t>(length));
      // An empty link text counts as unreadable.
      return !text.empty();
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool OnProc(int folder) {
  struct statfs system;
  // Links under procfs, such as /proc/self/fd/N, have text that names no path to follow.
  return ::fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

}  // namespace

OutputPlace::~OutputPlace() { Close(); }

OutputPlace::OutputPlace(OutputPlace&& other) noexcept { *this = std::move(other); }

// Own folder closed first; other keeps -1, so its destructor closes nothing.
OutputPlace& OutputPlace::operator=(OutputPlace&& other) noexcept {
  if (this != &other) {
    Close();
    folder_ = std::exchange(other.folder_, -1);
    atProcessLink_ = other.atProcessLink_;
    folderDevice_ = other.folderDevice_;
    folderInode_ = other.folderInode_;
    name_ = std::move(other.name_);
  }
  return *this;
}

void OutputPlace::Close() {
  if (folder_ >= 0) ::close(folder_);
  folder_ = -1;
}

int OutputPlace::ReleaseFolder() { return std::exchange(folder_, -1); }

bool OutputPlace::Find(const char* path) {
  Close();
  atProcessLink_ = false;
  std::string text = path;
  // The walk starts at the root for an absolute text, else at the working folder.
  int current = ::open(text.c_str()[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (current < 0) return false;
  for (int links = 0;; ++links) {
    // The text up to its last '/' names a folder from the current one (an
    // absolute text from the root); the rest is the name in it.
    const size_t slash = text.rfind('/');
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    if (slash != std::string::npos) {
      // A text such as "/name" has its folder at the root.
      const std::string folderText = slash == 0 ? "/" : text.substr(0, slash);
      const int next = ::openat(current, folderText.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      ::close(current);
      if (next < 0) return false;
      current = next;
    }
    if (name.empty() || name == "." || name == "..") break;
    struct stat status;
    const bool link = ::fstatat(current, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISLNK(status.st_mode);
    // A name with no entry yet also lands here: the place of a new file.
    if (!link) {
      struct stat folderStatus;
      if (::fstat(current, &folderStatus) != 0) break;
      // The descriptor passes to the place and is not closed.
      folder_ = current;
      folderDevice_ = folderStatus.st_dev;
      folderInode_ = folderStatus.st_ino;
      name_ = std::move(name);
      return true;
    }
    if (OnProc(current)) {
      atProcessLink_ = true;
      break;
    }
    if (links == kMaxLinks) {
      errno = ELOOP;
      break;
    }
    // The link's text replaces the path; a relative text resolves from the folder holding the
    // link.
    if (!ReadLink(current, name, text)) break;
  }
  ::close(current);
  return false;
}

bool OutputPlace::SamePlaceAs(const OutputPlace& other) const {
  return Found() && other.Found() && folderDevice_ == other.folderDevice_ &&
         folderInode_ == other.folderInode_ && name_ == other.name_;
}

bool LeadToOneFile(const char* first, const char* second) {
  const FileIdentity a = IdentityOfName(first);
  const FileIdentity b = IdentityOfName(second);
  if (a.regular || b.regular) return a.SameFileAs(b);
  struct stat status;
  // Either name being there as a non-regular file means not one file.
  if (::stat(first, &status) == 0 || ::stat(second, &status) == 0) return false;
  OutputPlace placeA;
  OutputPlace placeB;
  return placeA.Find(first) && placeB.Find(second) && placeA.SamePlaceAs(placeB);
}

}  // namespace platform
