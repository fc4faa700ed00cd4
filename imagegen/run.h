// The whole romsmith run: options, both images front to back, their files.
#pragma once

// Returns the exit code; a refused run ends through refuse_run.
int run_romsmith(int argc, char* argv[]);
