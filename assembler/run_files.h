// The files of an assembler run, by device and inode: no output is written
// over an input or over another output. The files that later passes read
// back (list, intermediate code, ucode) and the log are written in place:
// compared with the final outputs before they are created, then created
// without emptying them, compared with the run's files, and only then
// emptied. The final outputs (program.lis, romcode.rom, ramcode.rom) go to
// temporary files that CommitFinalOutputs renames over them at the normal
// end of the run; a run that ends otherwise leaves the earlier ones as they
// were.
#pragma once

#include "file_identity.h"
#include "text_file.h"
#include "text_output.h"

extern platform::RunFiles runFiles;

// What an output written in place is. The list and intermediate code files
// are created before the include lines name the format files, and the log
// before the source pass, so they are also kept from every <name>.meta file
// of the working directory that was there before them; the three files read
// back must be regular files. kReadBack is the ucode file, whose clash with
// a final output the code generator refuses itself.
enum class OutputUse { kLog, kReadBackBeforeFormats, kReadBack };

// Opens name for writing and empties it. False when it cannot be created,
// or when it is a file that must not be written over (after the line "<name>
// is the same file as <file>" on the error stream, or "cannot compare <name>
// with the format files" when that cannot be told), or when a file read
// back is no regular file (after "<name> is no regular file"); the caller
// ends the run with its fatal code.
bool CreateOutputFile(platform::TextFile& file, const char* name, OutputUse use);
bool CreateOutputFile(platform::TextOutput& file, const char* name, OutputUse use);

// Opens a final output, to be committed at the normal end of the run; false
// as CreateOutputFile. fatalCode is the code of a rename that fails.
bool CreateFinalOutput(platform::TextOutput& file, const char* name, int fatalCode);

// At the start of a run: no final output pending.
void StartFinalOutputs();
// Renames the final outputs over the files they replace; a rename that
// fails prints "cannot rename <name>" and ends the run with its code.
void CommitFinalOutputs();

// The line "<output> is the same file as <other>" on the error stream.
void ReportSameFile(const char* output, const char* other);

// The source or a format file, just opened: false when it is an output of
// the run (after the line "<output> is the same file as <name>").
bool CheckInputFile(const platform::FileIdentity& identity, const char* name);

// A file the run wrote, opened again for reading: later outputs are
// compared with it.
void RecordReadBack(const platform::FileIdentity& identity, const char* name);
