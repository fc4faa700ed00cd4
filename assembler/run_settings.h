// The state of one assembler run: the settings that the phases share. Every
// mutable global of the assembler is defined in run_settings.cpp, beside
// ResetRunState; each is declared in the header of the phase that owns it
// (diagnostics.h, tokens.h, preprocessor.h, parser.h) or here.
#pragma once

extern char chSourceFileName[256];  // first argument followed by ".meta"
extern char chRomExtension[8];      // ucode file extension, ".rom" unless `file` sets it
extern char chFiller;               // filler character of words without an instruction

// Sets every global of a run back to its state at program start, so that a
// caller can run the assembler again in the same process (the fuzz target,
// the unit tests): the diagnostic position, counters and log settings,
// listBuffer (its lines emptied, its log closed), the end handler (none),
// the run settings and file names, and the character tables (the next
// scanner fills them).
void ResetRunState();
