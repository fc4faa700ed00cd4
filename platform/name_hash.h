// The hash of a name, for the name lookups of both programs: the name
// tables and list indexes of the assembler and the memory variable index
// of the image generator.
#pragma once

#include <cstdint>

namespace platform {

// FNV-1a over the bytes of the NUL-terminated name.
inline uint32_t hash_name(const char* name) {
  uint32_t hash = 2166136261u;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p)
    hash = (hash ^ *p) * 16777619u;
  return hash;
}

}  // namespace platform
