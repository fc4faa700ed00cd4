// The memory variable table: slots filled from two files of fixed columns,
// searched from the first slot on.
#include "memory_variables.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "image_buffers.h"
#include "image_run_files.h"
#include "line_reader.h"
#include "name_hash.h"
#include "number_text.h"

namespace {

constexpr int kMaxMemoryVariables = 10000;
constexpr int kNameSlotSize = 80;     // a name of at most 79 characters and its end
constexpr int kLinePieceLength = 99;  // the rest of a longer line is not read

// Columns of a line: 0-1 unread, 2-5 the value in hexadecimal, 6 unread,
// the name from 7 on.
constexpr int kValueColumn = 2;
constexpr int kValueWidth = 4;
constexpr int kNameColumn = 7;

// The names of the slots one behind the other, each ended by its NUL, so
// that the memory in use follows the names actually read (room for every
// slot's longest name all the same).
char name_pool[kMaxMemoryVariables * kNameSlotSize];
size_t name_pool_used = 0;
uint32_t name_offsets[kMaxMemoryVariables];
int32_t variable_values[kMaxMemoryVariables];
int variable_count = 0;

const char* slot_name(int slot) { return name_pool + name_offsets[slot]; }

// A hash index of the names, so that a sched.rom naming every variable
// costs time in proportion to its lines. It keeps the first slot of each
// name: the answer of a search from slot 0 on. Each place keeps the high
// half of the name's hash as well, so that a search compares names only on
// an equal hash; four bytes a place keep the index small in the cache.
constexpr uint32_t kIndexSize = 16384;  // a power of two, well above the table size
static_assert(kMaxMemoryVariables < 65536, "a slot number fits 16 bits");
struct IndexPlace {
  uint16_t slot;  // slot + 1; 0 marks a free place
  uint16_t tag;   // high half of the hash of the name in the slot
};
IndexPlace name_index[kIndexSize];

uint16_t hash_tag(uint32_t hash) { return static_cast<uint16_t>(hash >> 16); }

// The place of the name with this hash in the index: its entry, or the free
// place where it belongs.
IndexPlace& index_place(const char* name, uint32_t hash) {
  const uint16_t tag = hash_tag(hash);
  for (uint32_t place = hash & (kIndexSize - 1);; place = (place + 1) & (kIndexSize - 1)) {
    IndexPlace& p = name_index[place];
    if (p.slot == 0) return p;
    if (p.tag == tag && std::strcmp(slot_name(p.slot - 1), name) == 0) return p;
  }
}

// The characters that end a name: a NUL, a '/' and the end of the line's
// text, and in the second row a blank as well.
struct NameEnds {
  bool at[2][256];
  constexpr NameEnds() : at() {
    for (int c = 0; c < 256; ++c) {
      const char character = static_cast<char>(c);
      at[0][c] = at[1][c] = c == 0 || character == '/' || platform::EndsLineText(character);
    }
    at[1][static_cast<unsigned char>(' ')] = true;
  }
};
constexpr NameEnds kNameEnds;

// The characters of the name at text; a blank ends it where blank_ends_name.
size_t name_length(const char* text, bool blank_ends_name) {
  const bool* const ends = kNameEnds.at[blank_ends_name ? 1 : 0];
  size_t length = 0;
  while (!ends[static_cast<unsigned char>(text[length])]) ++length;
  return length;
}

// One line makes one entry. A line too short to reach the name column
// (counted up to its first NUL) gives an empty name and the value 0.
void add_variable(const char* line, int length_read, bool blank_ends_name, const char* path) {
  if (memory_variable_count() == kMaxMemoryVariables)
    refuse_run("more than %d memory variables in %s, exit.", kMaxMemoryVariables, path);
  char* name = name_pool + name_pool_used;
  size_t length = 0;
  int32_t value = 0;
  if (length_read >= kNameColumn && std::memchr(line, '\0', kNameColumn) == nullptr) {
    char digits[kValueWidth + 1] = {};
    std::memcpy(digits, line + kValueColumn, kValueWidth);
    value = static_cast<int32_t>(platform::ParseHex(digits));
    length = name_length(line + kNameColumn, blank_ends_name);
    if (length >= static_cast<size_t>(kNameSlotSize))
      refuse_run("memory variable name longer than %d characters in %s, exit.", kNameSlotSize - 1,
                 path);
    std::memcpy(name, line + kNameColumn, length);
  }
  name[length] = '\0';
  name_offsets[variable_count] = static_cast<uint32_t>(name_pool_used);
  name_pool_used += length + 1;
  variable_values[variable_count] = value;
  const uint32_t hash = platform::hash_name(name);
  IndexPlace& place = index_place(name, hash);
  if (place.slot == 0)
    place = IndexPlace{static_cast<uint16_t>(variable_count + 1), hash_tag(hash)};
  ++variable_count;
}

void add_variables_from(const char* path, bool blank_ends_name) {
  platform::WindowReader file(path);
  if (!open_input(file, path)) return;
  int length = 0;
  while (const char* line =
             file.NextPiece(kLinePieceLength, &length, platform::LineReader::kRestPassedOver))
    add_variable(line, length, blank_ends_name, path);
  check_read(file, path);
}

}  // namespace

void load_memory_variables() {
  variable_count = 0;
  name_pool_used = 0;
  std::memset(name_index, 0, sizeof name_index);
  // A blank is part of a name in memmap.format, but ends it in memblocks.format.
  add_variables_from("memmap.format", false);
  add_variables_from("../format/memblocks.format", true);
}

int memory_variable_count() { return variable_count; }

int32_t find_memory_variable(char* name) {
  uint32_t offset = 0;
  if (char* plus = std::strchr(name, '+')) {
    offset = platform::ParseUnsigned(plus + 1, 10);
    *plus = '\0';
  }
  const int32_t entry = index_place(name, platform::hash_name(name)).slot;
  if (entry == 0) return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(variable_values[entry - 1]) + offset);
}
