// Whether the runner may rename a new file over a name in a folder, told
// before anything is written: the rename needs the folder's write and search
// permission, in a sticky folder the ownership of the file or the folder (or
// CAP_FOWNER), and a folder that is neither append-only nor immutable; a
// mount point is never replaced.
#pragma once

#include <sys/stat.h>

#include "output_place.h"

namespace platform {

// target is the status of the file at place, or nullptr when none is there.
bool CanRenameOver(const OutputPlace& place, const struct stat* target);

}  // namespace platform
