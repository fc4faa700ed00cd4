// Settings of one assembler run that the phases share.
#pragma once

extern char chSourceFileName[256];  // first argument followed by ".meta"
extern char chRomExtension[8];      // ucode file extension, ".rom" unless `file` sets it
extern char chFiller;               // filler character of words without an instruction
