// Whether a file written in place could be a format file of a later
// include: any *.meta file of the working folder. The folder is listed and
// every such name compared by device and inode. Where the listing cannot
// tell (a folder the runner may search but not read, no descriptor left),
// the output's own name and the last name its links lead to are compared
// directly, and a file with further hard links could be any entry of the
// folder: it cannot be compared, and is refused as well.
#pragma once

#include "file_identity.h"

struct FormatFileClash {
  enum Kind {
    kNone,
    kSameFile,       // format_file: the *.meta file that the output is
    kCannotCompare,  // the output could be a *.meta file that no comparison could tell
  };
  Kind kind = kNone;
  const char* format_file = nullptr;
};

// name: the output's name as the run gives it; identity: the file that name
// opened, which was there before the open.
FormatFileClash CompareWithFormatFiles(const char* name, const platform::FileIdentity& identity);
