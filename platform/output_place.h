// Where a name leads: the folder that holds the file at the end of its
// symbolic links, held open by a descriptor, and the file's own name in
// that folder. Found by descriptors alone, never by a path text, so a
// working folder whose path is longer than PATH_MAX is found as well as any
// other, and a folder moved while it is held stays the same folder.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

class OutputPlace {
 public:
  OutputPlace() = default;
  ~OutputPlace();
  OutputPlace(OutputPlace&& other) noexcept;
  OutputPlace& operator=(OutputPlace&& other) noexcept;
  OutputPlace(const OutputPlace&) = delete;
  OutputPlace& operator=(const OutputPlace&) = delete;

  // Follows path through at most 40 links. False for a loop, a folder on
  // the way that cannot be opened or a link that cannot be read, a link of
  // /proc, and for a last name that names no entry of its own ("", "." or
  // "..").
  bool Find(const char* path);

  bool Found() const { return folder_ >= 0; }
  // Find stopped at a link of /proc (/dev/stdout leads through one): its
  // text names no path that could be followed, only the open file itself.
  bool AtProcessLink() const { return atProcessLink_; }
  // An O_PATH descriptor of the folder; the place keeps it.
  int Folder() const { return folder_; }
  // The file's name in the folder: no link, and the name a new file takes.
  const std::string& Name() const { return name_; }
  // Hands the folder's descriptor over to the caller.
  int ReleaseFolder();

  // The same name in the same folder (by device and inode).
  bool SamePlaceAs(const OutputPlace& other) const;
  // The folder's device and inode, as Find saw them.
  dev_t FolderDevice() const { return folderDevice_; }
  ino_t FolderInode() const { return folderInode_; }

 private:
  void Close();

  int folder_ = -1;
  bool atProcessLink_ = false;
  dev_t folderDevice_ = 0;
  ino_t folderInode_ = 0;
  std::string name_;
};

// Whether two names lead to one file: by device and inode when both lead to
// a regular file, by folder and name when neither leads to a file yet.
bool LeadToOneFile(const char* first, const char* second);

}  // namespace platform
