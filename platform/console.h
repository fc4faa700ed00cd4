// Whether the console streams took everything a run wrote to them.
#pragma once

namespace platform {

// At the start of a program: each of descriptors 0, 1 and 2 that is not open
// is opened on /dev/null, so that no file of the run takes its number. A
// standard output or standard error found closed counts from then on as a
// console that cannot be written. False when /dev/null cannot be opened.
bool open_closed_standard_streams();

// Flushes standard output; true when a write to standard output or to
// standard error has failed (a full device, a closed stream), or when
// either was closed at the start.
bool console_write_failed();

}  // namespace platform
