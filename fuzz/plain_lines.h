// The lines of an input text as the fuzz targets' own readings take them,
// apart from the product's line reader: each ends at LF, a CR before the LF
// belongs to the line end, and the last line may have none.
#pragma once

#include <cstddef>
#include <string>

struct PlainLine {
  size_t begin = 0;  // the line's first character in the text
  size_t end = 0;    // behind its last character, the line end left out
  bool line_end = false;
};

// The line that starts at start, and start moved behind it; false at the
// end of the text.
inline bool next_plain_line(const std::string& text, size_t& start, PlainLine& line) {
  if (start >= text.size()) return false;
  size_t end = text.find('\n', start);
  line.line_end = end != std::string::npos;
  if (!line.line_end) end = text.size();
  line.begin = start;
  line.end = end;
  if (line.line_end && line.end > line.begin && text[line.end - 1] == '\r') --line.end;
  start = line.line_end ? end + 1 : end;
  return true;
}
