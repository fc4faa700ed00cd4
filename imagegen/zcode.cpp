// Placeholder until the zcode banks land: acts as when the files are missing.
#include "zcode.h"

unsigned char* build_zcode_banks(unsigned char* cursor, int, int) { return cursor; }
