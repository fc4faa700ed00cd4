// Whether the console streams took everything a run wrote to them.
#pragma once

namespace platform {

// Flushes standard output; true when a write to standard output or to
// standard error has failed (a full device, a closed stream).
bool console_write_failed();

}  // namespace platform
