// The exit statuses that the tests expect of both programs, by name.
#pragma once

#include <type_traits>

// The status a parent process sees when ucforge ends with one of its named
// fatal codes (FatalCode): the code's low byte, so fatalCreateIcodeFile (-6)
// is seen as 250. Only an enumerator is taken, never a bare number.
template <typename Code>
constexpr int ExitStatusOf(Code code) {
  static_assert(std::is_enum_v<Code>, "pass a named fatal code");
  return static_cast<int>(code) & 0xFF;
}

// romsmith's exit codes: a run that ends after the usage text, one refused or
// ended early (a file it cannot write, a self-test), and an option it does not
// know or that lacks its value.
constexpr int kRomsmithUsage = 0;
constexpr int kRomsmithRefused = 1;
constexpr int kRomsmithBadOption = 2;
