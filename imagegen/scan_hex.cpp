#include "scan_hex.h"

namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool scan_hex(const char*& text, int width, uint32_t& value) {
  const char* p = text;
  while (is_space(*p)) ++p;
  int left = width > 0 ? width : -1;  // characters the field may still take; -1: any number
  const auto take = [&left]() {
    if (left > 0) --left;
  };
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p++ == '-';
    take();
  }
  bool digits = false;
  uint64_t number = 0;
  bool too_large = false;
  if (left != 0 && *p == '0') {
    // A leading 0 is a digit of its own; an x behind it is taken and dropped.
    digits = true;
    ++p;
    take();
    if (left != 0 && (*p == 'x' || *p == 'X')) {
      ++p;
      take();
    }
  }
  for (; left != 0; ++p) {
    const int digit = hex_value(*p);
    if (digit < 0) break;
    digits = true;
    if (number > (UINT64_MAX >> 4)) too_large = true;
    number = (number << 4) | static_cast<uint64_t>(digit);
    take();
  }
  if (!digits) return false;
  if (too_large)
    number = UINT64_MAX;
  else if (negative)
    number = 0 - number;
  value = static_cast<uint32_t>(number);
  text = p;
  return true;
}
