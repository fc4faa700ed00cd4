// Final step of a run: the list file and the ucode file together become
// program.lis (every instruction with its address, word and text),
// romcode.rom (the ROM words, zero fill up to address 0x7FFE and a CRC-16
// check word) and ramcode.rom (the words of the section at org 0x0000).
#pragma once

// Prints "file <ucode file name>" and, once the list file is read, the last
// RAM and last addresses. Fatal -13 when the ucode file bears the name of an
// output of this step; fatal -4 (program.lis) or -13 (romcode.rom,
// ramcode.rom) when an output cannot be created or completely written, or
// when it is an input of the run ("<output> is the same file as <input>"
// first); fatal -5 or -7 when the list or the ucode file fails to read.
void WriteProgramFiles(const char* listFileName, const char* ucodeFileName);
