#include "text_numbers.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

uint32_t text_to_u32(const char* text, int base) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // strtoull would accept a second sign or more blanks here; strtoul does not.
  if (std::isspace(static_cast<unsigned char>(*p)) || *p == '-' || *p == '+') return 0;
  errno = 0;
  const unsigned long long magnitude = std::strtoull(p, nullptr, base);
  if (errno == ERANGE || magnitude > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  const auto value = static_cast<uint32_t>(magnitude);
  return negative ? 0u - value : value;
}
