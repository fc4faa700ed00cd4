// Memory variables (named device addresses) and the data blocks of sched.rom.
#pragma once

#include <cstdint>

// Fills the table from memmap.format, then ../format/memblocks.format.
void load_memory_variables();

// Address of a variable, with an optional "+n" behind its name (the '+' is
// replaced by the end of the text). -1 when no entry has the name.
int32_t find_memory_variable(char* name);

// Loads the table, then writes the data blocks of file_name at the two
// cursors (starting in the given sched mode) and moves them; raises the two
// data block counts.
void read_sched_blocks(const char* file_name, int sched_mode, unsigned char*& otp_cursor,
                       unsigned char*& image_cursor);
