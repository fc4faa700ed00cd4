// Number texts exactly as printf writes them, for the writers of the
// line-per-instruction paths: a printf call costs more than all the rest of
// writing such a line.
#pragma once

#include <cstdint>

// Writes value as "%.*x" does (lowercase hexadecimal, zero-filled to at
// least digits, at most 8 characters) and returns the end.
char* PutHex(char* out, uint32_t value, int digits);

// Writes value as "%.*d" does (decimal, a minus sign first when negative,
// the digits zero-filled to at least digits, at most 11 characters for a
// digits of up to 10) and returns the end.
char* PutDecimal(char* out, int32_t value, int digits);
