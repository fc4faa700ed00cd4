// Whether two file names name one file: the same text, or two names of one
// existing regular file or folder (such as prog.rom and ./prog.rom).
#pragma once

bool SameFile(const char* first, const char* second);
