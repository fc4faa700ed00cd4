// The final outputs of a run, program.lis, romcode.rom and ramcode.rom, and
// which of them a file written in place would take. Those files (the log,
// the list, intermediate code and ucode files) are created or emptied when
// they are opened, so they are compared with the final outputs before that:
// a final output changes only when the run commits it.
#pragma once

// In the order the final step creates them.
inline constexpr const char* kFinalOutputNames[] = {"program.lis", "romcode.rom", "ramcode.rom"};

// The first final output that name leads to as well, as things stand now:
// the same regular file, or the same name in the same folder when neither
// is there yet (so a link to a missing program.lis counts); nullptr when
// there is none.
const char* FinalOutputTakenBy(const char* name);
