// printf-style output into a stream, for tests that write formatted text
// through the programs' text streams.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <ostream>
#include <string>

inline void print(std::ostream& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

inline void print(std::ostream& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    out.setstate(std::ios::badbit);
    return;
  }
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  out.write(text.data(), length);
}
