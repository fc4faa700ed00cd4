#include "same_file.h"

#include <cstring>
#include <filesystem>
#include <system_error>

bool SameFile(const char* first, const char* second) {
  if (std::strcmp(first, second) == 0) return true;
  std::error_code ignored;  // a name that does not exist names no other file
  return std::filesystem::equivalent(first, second, ignored);
}
