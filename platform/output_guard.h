// How every output of a run is opened, so that no output is written over a
// file the run must keep: the file an output leads to is told by device and
// inode (or, when it is not there yet, by its path) and compared with the
// run's files before a byte of it changes. A refused file keeps every byte.
//
// Two kinds of outputs:
// - written in place (the files a later pass reads back, and the log):
//   opened without emptying it, compared, and only then emptied;
// - final outputs: written to a temporary file beside the file they lead
//   to, renamed over it when the run commits (pending_outputs.h). A name
//   that leads to no regular file (/dev/null, a FIFO), or a file in a folder
//   where no temporary file may be made, is written in place.
#pragma once

#include "file_identity.h"

namespace platform {

// A comparison of the program's own: the name of a file that the output
// must not be, or nullptr.
using OutputCheck = const char* (*)(const FileIdentity& output);

struct OutputRules {
  // Readable and writable by its owner alone before anything of it is
  // written: created so, and a regular file that is there restricted.
  bool owner_only = false;
  // Written and then read back by a later pass: it must be a regular file.
  bool read_back = false;
  // Made before the comparison with the run's files.
  OutputCheck check_before = nullptr;
  // Made after it, and only for a file that was there before the open: a
  // file the open creates holds nothing to lose.
  OutputCheck check_existing = nullptr;
};

struct GuardedOutput {
  enum Status {
    kOpen,           // descriptor: open for writing, empty
    kCannotCreate,   // the file cannot be opened, restricted or emptied
    kSameFile,       // same_as: the file of the run that the output is
    kNoRegularFile,  // read_back, and the name leads to a device, FIFO or folder
    kWriteError,     // no temporary file could be made for it (a full disk)
  };
  Status status = kCannotCreate;
  int descriptor = -1;
  const char* same_as = nullptr;
};

// Opens path in place as an output of the run that files records; an
// output that is accepted is recorded there.
GuardedOutput OpenGuardedOutput(RunFiles& files, const char* path, const OutputRules& rules);

// Opens a final output: a temporary file that CommitPendingOutputs renames
// over the file path leads to, tagged with tag; or, for a name that leads
// to no regular file or into a folder where no temporary file may be made,
// path itself as OpenGuardedOutput opens it.
GuardedOutput OpenFinalOutput(RunFiles& files, const char* path, const OutputRules& rules, int tag);

// The final output still to be committed over the file that path leads
// to, for a path that is not there yet; nullptr when there is none.
const char* FinalOutputAt(const char* path);

}  // namespace platform
