// The number of entries that the memory variable table takes from the files
// in the working directory as they are now (memmap.format, then
// ../format/memblocks.format).
//
// The table has no count to ask for. What shows it is its limit: a load
// ends the process at the entry past kMemoryVariableLimit. So each probe
// puts lines in front of memmap.format and loads in a child process; the
// limit less the most lines a load still takes is the count. The files are
// as they were afterwards, and so is the table of this process.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "memory_variables.h"
#include "test_files.h"

constexpr int kMemoryVariableLimit = 10000;

// True when a load with `extra` lines in front of memmap.format ends
// normally.
inline bool memory_variables_load_with(int extra, const std::string& memmap) {
  std::string padded;
  for (int i = 0; i < extra; ++i) padded += "0x0000 padding\n";
  WriteFile("memmap.format", padded + memmap);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, STDOUT_FILENO);
    dup2(nowhere, STDERR_FILENO);
    load_memory_variables();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// kMemoryVariableLimit + 1 when the files alone hold more than the table
// takes.
inline int memory_variable_count() {
  const bool had_memmap = std::filesystem::exists("memmap.format");
  const std::string memmap = had_memmap ? ReadBytes("memmap.format") : std::string();
  // With room for `room` entries left beside the files a load ends
  // normally exactly when room >= count: room doubles from 0 until a load
  // takes it (counts are small but for the tests of the limit), then the
  // gap to the last room refused is halved.
  const auto fits = [&memmap](int room) {
    return memory_variables_load_with(kMemoryVariableLimit - room, memmap);
  };
  int count = kMemoryVariableLimit + 1;
  if (!fits(kMemoryVariableLimit)) {
    // more than the table takes
  } else if (!fits(kMemoryVariableLimit - 1)) {
    count = kMemoryVariableLimit;  // a full table, which the doubling would reach last
  } else {
    int refused = -1;
    int room = 0;
    while (!fits(room)) {
      refused = room;
      room = std::min(room == 0 ? 1 : 2 * room, kMemoryVariableLimit - 1);
    }
    while (room - refused > 1) {
      const int middle = refused + (room - refused) / 2;
      (fits(middle) ? room : refused) = middle;
    }
    count = room;
  }
  if (had_memmap)
    WriteFile("memmap.format", memmap);
  else
    std::filesystem::remove("memmap.format");
  return count;
}
