// The memory variable table: fixed slots filled from two files of fixed
// columns, searched from the first slot on.
#include "memory_variables.h"

#include <cstring>

#include "image_buffers.h"
#include "text_file.h"
#include "number_text.h"

namespace {

constexpr int kMaxMemoryVariables = 10000;
constexpr int kNameSlotSize = 80;  // a name of at most 79 characters and its end
constexpr int kLinePieceSize = 100;

// Columns of a line: 0-1 unread, 2-5 the value in hexadecimal, 6 unread,
// the name from 7 on.
constexpr int kValueColumn = 2;
constexpr int kValueWidth = 4;
constexpr int kNameColumn = 7;

char variable_names[kMaxMemoryVariables][kNameSlotSize];
int32_t variable_values[kMaxMemoryVariables];
int variable_count = 0;

// One line makes one entry. A line too short to reach the name column
// gives an empty name and the value 0.
void add_variable(const char* line, const char* name_ends, const char* path) {
  if (variable_count == kMaxMemoryVariables)
    refuse_run("more than %d memory variables in %s, exit.", kMaxMemoryVariables, path);
  char* name = variable_names[variable_count];
  std::memset(name, 0, kNameSlotSize);
  int32_t value = 0;
  if (std::strlen(line) >= static_cast<size_t>(kNameColumn)) {
    char digits[kValueWidth + 1] = {};
    std::memcpy(digits, line + kValueColumn, kValueWidth);
    value = static_cast<int32_t>(parse_unsigned(digits, 16));
    const size_t length = std::strcspn(line + kNameColumn, name_ends);
    if (length >= static_cast<size_t>(kNameSlotSize))
      refuse_run("memory variable name longer than %d characters in %s, exit.", kNameSlotSize - 1,
                 path);
    std::memcpy(name, line + kNameColumn, length);
  }
  variable_values[variable_count] = value;
  ++variable_count;
}

void add_variables_from(const char* path, const char* name_ends) {
  platform::TextFile file(path, std::ios::in);
  if (!file.is_open()) return;
  char line[kLinePieceSize];
  while (platform::read_piece(file, line, kLinePieceSize)) add_variable(line, name_ends, path);
  file.close();
}

}  // namespace

void load_memory_variables() {
  variable_count = 0;
  // A blank is part of a name in memmap.format, but ends it in memblocks.format.
  add_variables_from("memmap.format", "/\r\n");
  add_variables_from("../format/memblocks.format", "/\r\n ");
}

int32_t find_memory_variable(char* name) {
  uint32_t offset = 0;
  if (char* plus = std::strchr(name, '+')) {
    offset = parse_unsigned(plus + 1, 10);
    *plus = '\0';
  }
  for (int i = 0; i < variable_count; ++i) {
    if (std::strcmp(variable_names[i], name) == 0)
      return static_cast<int32_t>(static_cast<uint32_t>(variable_values[i]) + offset);
  }
  return -1;
}

int memory_variable_count() { return variable_count; }
