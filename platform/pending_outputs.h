// The final outputs of a run, written aside and put in place only when the
// run reaches its normal end, as a linker commits its output: a run that
// fails, is refused or is stopped by a signal leaves every earlier output as
// it was and no temporary file.
//
// An output goes one of two ways:
// - renamed: written to a temporary file in the folder of the file it
//   replaces and renamed over it;
// - copied: where the folder allows no rename over the file, written to a
//   staging file in /tmp that has no name, and copied into the file, which
//   keeps its inode, at the commit.
//
// Folders are held by descriptors, so a folder moved during the run keeps
// its temporary files and a folder past PATH_MAX is no different. The
// record of the temporary files is fixed storage that the signal handler
// reads; signals are blocked while it changes.
#pragma once

#include <cstdio>

#include "output_place.h"
#include "output_signals.h"  // PrepareOutputSignals, for the programs' main

namespace platform {

// The most final outputs one run writes.
constexpr int kMaxPendingOutputs = 4;

// At the start of each run: temporary files are named "<prefix>XXXXXX" in
// the folder of the file they replace, and the removals that fail are
// reported on messages ("cannot remove file %s").
void StartPendingOutputs(const char* prefix, std::FILE* messages);

// A new temporary file in the folder of place, to be renamed over the
// place's name when committed; name is the final output's name as the run
// knows it, tag the caller's, handed back by a failed commit. The record
// takes the place's folder descriptor. The temporary file's descriptor is
// open for writing, mode 0600; -1 with errno as the create left it (EMFILE
// when the record is full).
int CreatePendingOutput(OutputPlace& place, const char* name, int tag);

// A staging file for the file open for writing at target (the record takes
// the descriptor), copied into it when committed. The descriptor returned
// writes the staging file; -1 with errno when no staging file can be made,
// and then target is still the caller's to close.
int CreateStagedOutput(int target, OutputPlace& place, const char* name, int tag);

// The final output name of a pending output whose target is place, or
// nullptr.
const char* PendingOutputWithTarget(const OutputPlace& place);

struct CommitFailure {
  const char* name = nullptr;  // the final output that failed; nullptr: none
  int tag = 0;
  bool copy = false;  // a staged copy: no room for it, or its writing failed
};

// Puts every output in place, with the signals blocked; a signal that
// arrives meanwhile acts after the commit. First every copy target gets room
// for its new length, then the staged outputs are copied, then the
// temporary files renamed, in the order they were made. A copy that fails
// (or finds no room) renames nothing; a rename that fails keeps the renames
// before it. Either way the temporary files not yet put in place are removed
// and the failure returned.
CommitFailure CommitPendingOutputs();

// Removes every temporary file of the run: the end of a run that failed.
void DiscardPendingOutputs();

}  // namespace platform
