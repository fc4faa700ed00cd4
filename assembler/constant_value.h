// The value of a name in the Constant table, as the second pass (operand
// words), the code generator's fields and its parameter defaults all take
// it. A `default` constant that names another constant (an alias) stands for
// that constant, one level deep.
#pragma once

#include <cstdint>

#include "name_table.h"

// What a constant that exists but never got a value (a `default` line whose
// value could not be read) counts as. The constant an alias names always
// counts with its value as it stands: 0 when it never got one.
enum class UnsetConstant {
  kZero,     // the value 0: operand words and fields
  kMissing,  // no value: parameter defaults
};

// True, with value set, when name stands for a value; false, with value
// untouched, when the table holds no constant of that name, the alias names
// no constant or names an alias again, or (with kMissing) the constant never
// got a value. The caller reports what it lacks in its own way.
bool ConstantValue(const NameTable& constants, const char* name, UnsetConstant unset,
                   int32_t& value);
