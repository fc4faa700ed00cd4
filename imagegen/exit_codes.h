// romsmith's exit codes, as the process returns them.
#pragma once

enum ExitCode : int {
  kExitSuccess = 0,    // the images are written, or the usage text is shown
  kExitFailure = 1,    // a refused run, the self-test of -t, a console that lost lines
  kExitBadOption = 2,  // an option without its value, or a rejected -e
};
