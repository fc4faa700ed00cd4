// Which file an open file or a name is, by device and inode, and the record
// of the files of one run that keeps an output from being written over an
// input. Names alone never decide: two names, a link or a hard link can
// lead to one file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

// Only regular files are told apart: a device, a pipe or a terminal (two
// links to /dev/null, say) is nothing an output could be written over.
struct FileIdentity {
  bool regular = false;
  bool directory = false;  // a folder: no output, but a name two paths can share
  dev_t device = 0;
  ino_t inode = 0;
  nlink_t links = 0;  // its hard links: names of it that a comparison by name may not see

  bool SameFileAs(const FileIdentity& other) const {
    return regular && other.regular && SameNodeAs(other);
  }
  // The same, folders counted too: two names of one folder name one place.
  bool SameFileOrFolderAs(const FileIdentity& other) const {
    return (regular || directory) && (other.regular || other.directory) && SameNodeAs(other);
  }

 private:
  bool SameNodeAs(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

// Of an open file descriptor; not regular when it cannot be told.
FileIdentity IdentityOf(int descriptor);
// Of a status that stat, fstat or fstatat gave.
FileIdentity IdentityOf(const struct stat& status);
// Of the file a name leads to (links followed); not regular when missing.
FileIdentity IdentityOfName(const char* path);

// The files a run has opened. An input is compared with the outputs the run
// has opened so far, an output with every file of the run: its inputs and
// its other outputs, so that no two outputs are one file. A file counts
// while the name it was opened by still leads to it.
class RunFiles {
 public:
  // An input just opened: the name of a recorded output that is the same
  // file, or nullptr. The input is recorded in any case.
  const char* AddInput(const char* name, const FileIdentity& identity);
  // An input that is an output of the run read back: recorded, compared
  // with nothing.
  void AddReadBack(const char* name, const FileIdentity& identity);
  // An output just opened, before anything of it is emptied: the name of a
  // recorded file that is the same file, or nullptr. The output is recorded
  // when it is no such file.
  const char* AddOutput(const char* name, const FileIdentity& identity);
  // Forgets every file, for a process that runs more than one run.
  void Clear() { files_.clear(); }

 private:
  struct File {
    std::string name;
    FileIdentity identity;
    bool written;  // no input may be it
  };
  void Record(const char* name, const FileIdentity& identity, bool written);
  void DropVanished();

  std::vector<File> files_;
};

}  // namespace platform
