// The line that ucforge writes to standard error when a fatal code ends the
// run, formed from the product's table of fatal texts, so that a test names
// the code and never restates its text.
#pragma once

#include <cstring>
#include <string>

#include "diagnostics.h"

// "*** Fatal Translator error: " and the text of the code, with its line end.
inline std::string FatalLine(FatalCode code) {
  return std::string("*** Fatal Translator error: ") + FatalTable[-code - 1] + "\n";
}

// A regular expression that matches the text and nothing else, for the
// patterns of death tests.
inline std::string Literally(const std::string& text) {
  std::string pattern;
  for (char c : text) {
    if (c != '\0' && std::strchr("\\^$.|?*+()[]{}", c) != nullptr) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

// FatalLine as a death test's pattern.
inline std::string FatalPattern(FatalCode code) { return Literally(FatalLine(code)); }
