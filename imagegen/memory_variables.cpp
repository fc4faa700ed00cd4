// The memory variable table: fixed slots filled from two files of fixed
// columns, searched from the first slot on.
#include "memory_variables.h"

#include <cstring>

#include "image_buffers.h"
#include "image_run_files.h"
#include "romsmith_number_text.h"
#include "text_file.h"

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

// A hash index of the names, so that a sched.rom naming every variable
// costs time in proportion to its lines. It keeps the first slot of each
// name: the answer of a search from slot 0 on.
constexpr uint32_t kIndexSize = 16384;  // a power of two, well above the table size
int32_t name_index[kIndexSize];         // slot + 1; 0 marks a free place

uint32_t name_hash(const char* name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (const char* p = name; *p != '\0'; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  return h;
}

// The place of the name in the index: its entry, or the free place where it belongs.
uint32_t index_place(const char* name) {
  uint32_t place = name_hash(name) & (kIndexSize - 1);
  while (name_index[place] != 0 && std::strcmp(variable_names[name_index[place] - 1], name) != 0)
    place = (place + 1) & (kIndexSize - 1);
  return place;
}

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
  const uint32_t place = index_place(name);
  if (name_index[place] == 0) name_index[place] = variable_count + 1;
  ++variable_count;
}

void add_variables_from(const char* path, const char* name_ends) {
  platform::TextFile file(path, std::ios::in);
  if (!file.is_open()) return;
  note_input(file, path);
  char line[kLinePieceSize];
  while (platform::read_piece(file, line, kLinePieceSize)) add_variable(line, name_ends, path);
  if (file.read_failed()) refuse_run("cannot read file %s", path);
  file.close();
}

}  // namespace

void load_memory_variables() {
  variable_count = 0;
  std::memset(name_index, 0, sizeof name_index);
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
  const int32_t entry = name_index[index_place(name)];
  if (entry == 0) return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(variable_values[entry - 1]) + offset);
}

int memory_variable_count() { return variable_count; }
