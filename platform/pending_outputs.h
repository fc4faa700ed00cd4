// The final outputs of a run, written to temporary files beside the files
// they replace and renamed over them only when the run reaches its normal
// end, as a linker commits its output: a run that fails, is refused or is
// stopped by SIGINT, SIGTERM or SIGHUP leaves every earlier output as it
// was and no temporary file.
//
// The record of the temporary files is fixed storage that the signal
// handler reads; signals are blocked while it changes.
#pragma once

#include <cstdio>

namespace platform {

// The most final outputs one run writes.
constexpr int kMaxPendingOutputs = 4;

// Once per process, before the first output: SIGPIPE and SIGXFSZ ignored,
// so that a closed pipe and a file-size limit are write errors; SIGINT,
// SIGTERM and SIGHUP remove the temporary files and then end the process
// by their default action, unless they were ignored at the start (nohup).
void PrepareOutputSignals();

// At the start of each run: temporary files are named
// "<prefix>XXXXXX" in the folder of the file they replace, and the removals
// that fail are reported on messages ("cannot remove file %s").
void StartPendingOutputs(const char* prefix, std::FILE* messages);

// A new temporary file in folder for the final output name, which replaces
// target when committed; tag is the caller's, handed back by a failed
// commit. Its descriptor is open for writing, mode 0600; -1 with errno as
// mkstemp left it (or EMFILE when the record is full).
int CreatePendingOutput(const char* folder, const char* name, const char* target, int tag);

// The final output name of a pending output whose target is target (a
// canonical path), or nullptr.
const char* PendingOutputWithTarget(const char* target);

struct CommitFailure {
  const char* name = nullptr;  // the final name that could not be renamed
  int tag = 0;
};

// Renames every temporary file over its target, in the order they were
// made, with the signals blocked; a signal that arrives meanwhile acts
// after the last rename. On the first rename that fails, the temporary
// files not yet renamed are removed and the failure is returned (name is
// nullptr when all were renamed).
CommitFailure CommitPendingOutputs();

// Removes every temporary file of the run: the end of a run that failed.
void DiscardPendingOutputs();

}  // namespace platform
