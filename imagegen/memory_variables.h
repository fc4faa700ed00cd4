// Memory variables: named device addresses.
#pragma once

#include <cstdint>

// Fills the table from memmap.format, then ../format/memblocks.format.
void load_memory_variables();

// The number of entries that the last load took.
int memory_variable_count();

// Address of a variable, with an optional "+n" behind its name (the '+' is
// replaced by the end of the text). -1 when no entry has the name.
int32_t find_memory_variable(char* name);
