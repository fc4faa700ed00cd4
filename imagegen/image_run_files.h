// The files of a romsmith run, by device and inode: no output is written
// over an input or over another output. An output is compared with every
// input read so far, every input still to be read and every output so far,
// before a byte of it is written; each input, when opened, is compared with
// the outputs so far. A clash refuses the run: "<output> is the same file
// as <input>, exit." The outputs go to temporary files that
// commit_outputs renames over them when the run has succeeded.
#pragma once

#include "hex_line_file.h"
#include "line_reader.h"
#include "options.h"
#include "output_guard.h"
#include "text_file.h"

// At the start of a run: no output pending.
void start_run_files();

// The inputs that the settings make the run read after its first output:
// out.rom (zcode banks or a flash image), and with zcode banks program.lis,
// or zcode.rom when program.lis cannot be opened (the open that decides is
// the one the zcode reader reads through).
void expect_later_inputs(const Settings& settings);

// A reader just made for path: false when the file is not open, which the
// caller takes as no input at all; otherwise true, and the run is refused
// when the input is one of its outputs.
bool open_input(const platform::LineReader& file, const char* path);
// After the reading: refuses the run with "cannot read file <path>" when a
// read failed.
void check_read(const platform::LineReader& file, const char* path);

// Opens path as an output, empty; refuses the run when it is an input or
// another output. With owner_only, it is readable and writable by its owner
// alone before a byte of it is written. kOpen, or why it did not open:
// kCannotCreate, or kWriteError when no temporary file could be made.
platform::GuardedOutput::Status open_output(platform::HexLineFile& file, const char* path,
                                            bool owner_only = false);

// Puts every output in place; a rename that fails refuses the run with
// "cannot rename <path>", the outputs renamed before it staying new, and a
// staged copy that fails with the refusal of a write to that file. At the
// end of a run that succeeded.
void commit_outputs();

// Forgets the files noted so far and removes the temporary files left, for
// a harness that runs many runs.
void forget_run_files();
