// The files of a romsmith run, by device and inode: no output is written
// over an input. An output is opened without emptying it, compared with
// every input read so far and every input still to be read, and only then
// emptied; each input, when opened, is compared with the outputs so far.
// A clash refuses the run: "<output> is the same file as <input>, exit."
#pragma once

#include "hex_line_file.h"
#include "line_reader.h"
#include "options.h"
#include "text_file.h"

// The inputs that the settings make the run read after its first output:
// out.rom (zcode banks or a flash image), and with zcode banks program.lis,
// or zcode.rom when there is no program.lis.
void expect_later_inputs(const Settings& settings);

// A reader just made for path: false when the file is not open, which the
// caller takes as no input at all; otherwise true, and the run is refused
// when the input is one of its outputs.
bool open_input(const platform::LineReader& file, const char* path);
// After the reading: refuses the run with "cannot read file <path>" when a
// read failed.
void check_read(const platform::LineReader& file, const char* path);

// Opens path for writing and empties it; refuses the run when it is an
// input. With owner_only, a regular file is readable and writable by its
// owner alone before it is emptied (a new one from the start). False when it
// cannot be opened, restricted or emptied.
bool open_output(platform::HexLineFile& file, const char* path, bool owner_only = false);

// Forgets the files noted so far, the outputs to remove on a refusal among
// them (forget_written_outputs), for a harness that runs many runs.
void forget_run_files();
