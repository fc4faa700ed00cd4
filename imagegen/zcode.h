// Zcode banks from program.lis (or, without it, from zcode.rom).
#pragma once

// Writes the banks at cursor and returns the position behind the last word
// written (cursor itself when nothing was written). Also writes zcode.rom.
unsigned char* build_zcode_banks(unsigned char* cursor, int bank_mode, int checksum_flag);
