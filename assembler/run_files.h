// The files of an assembler run, by device and inode: no output is written
// over an input. Every output is created without emptying it, compared with
// the inputs, the log and the files the run reads back, and only then
// emptied; the source and each format file are compared, when opened, with
// the outputs so far.
#pragma once

#include "file_identity.h"
#include "text_file.h"
#include "text_output.h"

extern platform::RunFiles runFiles;

// Whether the run reads an output back later (the list, intermediate code
// and ucode files) or keeps it from every later output: such an output is
// guarded like an input. The log is guarded too, and created before the
// include lines name the format files, so it is also kept from every
// <name>.meta file of the working directory.
enum class OutputUse { kFinal, kGuarded, kLog };

// Opens name for writing and empties it. False when it cannot be created,
// or when it is a file that must not be written over (after the line "<name>
// is the same file as <input>" on the error stream); the caller ends the
// run with its fatal code.
bool CreateOutputFile(platform::TextFile& file, const char* name, OutputUse use);
bool CreateOutputFile(platform::TextOutput& file, const char* name, OutputUse use);

// The source or a format file, just opened: false when it is an output of
// the run (after the line "<output> is the same file as <name>").
bool CheckInputFile(const platform::FileIdentity& identity, const char* name);

// A file the run wrote, opened again for reading: later outputs are
// compared with it.
void RecordReadBack(const platform::FileIdentity& identity, const char* name);
