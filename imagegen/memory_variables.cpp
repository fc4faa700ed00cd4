// Placeholder until the data blocks land: acts as when the files are missing.
#include "memory_variables.h"

void load_memory_variables() {}
int32_t find_memory_variable(char*) { return -1; }
void read_sched_blocks(const char*, int, unsigned char*&, unsigned char*&) {}
