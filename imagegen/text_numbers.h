// Number conversion of the image builder's text inputs.
#pragma once

#include <cstdint>

// The standard unsigned conversion (strtoul) into 32 bits, as on a machine
// whose unsigned long has 32 bits: leading white space and one sign are
// accepted, a minus sign negates modulo 2^32, a number beyond 32 bits gives
// 0xFFFFFFFF, and text without digits gives 0.
uint32_t text_to_u32(const char* text, int base);
