// How every output of a run is opened, so that no output is written over a
// file the run must keep: the file is opened for writing without emptying
// it (created when missing), told by device and inode, compared with the
// run's files, and only then emptied. A refused file keeps every byte.
#pragma once

#include "file_identity.h"

namespace platform {

// A comparison of the program's own: the name of a file that the output
// just opened must not be, or nullptr.
using OutputCheck = const char* (*)(const FileIdentity& output);

struct OutputRules {
  // Later outputs are kept from it as from an input: the run reads it back,
  // or no later output may overwrite it.
  bool guarded = false;
  // Readable and writable by its owner alone before anything of it is
  // emptied: created so, and a regular file that is there restricted.
  bool owner_only = false;
  // Made before, and after, the comparison with the run's files.
  OutputCheck check_before = nullptr;
  OutputCheck check_after = nullptr;
};

struct GuardedOutput {
  // Open for writing and emptied, for the output class to take over; -1
  // when the file could not be opened, restricted or emptied, or is refused.
  int descriptor = -1;
  // When refused: the name of the file of the run that the output is.
  const char* same_as = nullptr;
};

// Opens path as an output of the run that files records; an output that is
// accepted is recorded there.
GuardedOutput OpenGuardedOutput(RunFiles& files, const char* path, const OutputRules& rules);

}  // namespace platform
