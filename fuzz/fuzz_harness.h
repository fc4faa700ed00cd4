// What every fuzz target of the image builder shares: a scratch working
// directory (the readers open fixed names in the current directory), input
// files written from the fuzzer's bytes, refusals that come back as an
// exception instead of ending the process, and the reset of the state that
// the readers keep between two runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A refused input is a defined outcome (one message, exit code 1 in the
// program), not a finding: the refusal handler throws this.
struct RunRefused {};

// LLVMFuzzerInitialize, defined here for every target: creates root/work
// and root/format in a fresh temporary directory, moves into root/work
// (removed again at exit), sends standard output to /dev/null and makes
// refuse_run throw RunRefused.

// Before each input: both data block counts 0, no output noted.
void reset_run_state();

// Removes everything in root/work and root/format, for a target whose runs
// may leave any file behind.
void empty_scratch_directory();

// Writes the bytes as they stand; an absent part removes the file instead.
void write_input_file(const char* path, const std::string* bytes);

// Splits the bytes at each separator byte into at most max_parts parts;
// parts that the input does not reach are missing from the result.
std::vector<std::string> split_input(const uint8_t* data, size_t size, char separator,
                                     size_t max_parts);

// Ends the process with a report: the target found a broken invariant.
[[noreturn]] void invariant_broken(const char* what);
