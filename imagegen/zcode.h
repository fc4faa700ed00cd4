// Zcode banks from program.lis (or, without it, from zcode.rom).
#pragma once

// Opens program.lis for the next build_zcode_banks, before the run's first
// output: false when it does not open, and the banks come from zcode.rom.
// Without it, build_zcode_banks opens program.lis itself.
bool open_program_listing();
// Forgets a program.lis opened for a run that ended before its banks.
void forget_program_listing();

// Writes the banks at cursor and returns the position behind the last word
// written (cursor itself when nothing was written). Also writes zcode.rom.
unsigned char* build_zcode_banks(unsigned char* cursor, int bank_mode, int checksum_flag);
