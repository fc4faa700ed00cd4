// The exit status that the tests expect of ucforge, by the name of its fatal
// code; romsmith's exit codes are the product's own (imagegen/exit_codes.h).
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
