# Run as `cmake -P`: without KEY, checks what the build makes of the key
# settings that it takes; with -DKEY=<setting>, reads that one setting alone
# (the caller expects the refusal).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../imagegen/builtin_key.cmake)

if(DEFINED KEY)
  romsmith_key_definition(definition "${KEY}")
  message(STATUS "taken: ${definition}")
  return()
endif()

function(expect_definition key expected)
  romsmith_key_definition(definition "${key}")
  if(NOT definition STREQUAL expected)
    message(FATAL_ERROR "key '${key}' gave '${definition}', expected '${expected}'")
  endif()
endfunction()

# No key at all: no definition, so the program refuses -s.
expect_definition("" "")
# Zeros are a key like any other.
expect_definition(00000000000000000000000000000000
  "ROMSMITH_BUILTIN_KEY_BYTES=0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00")
# The bytes in the order of the digits, either case.
expect_definition(0F1e2d3c4b5a69788796a5b4c3d2e1fA
  "ROMSMITH_BUILTIN_KEY_BYTES=0x0F,0x1e,0x2d,0x3c,0x4b,0x5a,0x69,0x78,0x87,0x96,0xa5,0xb4,0xc3,0xd2,0xe1,0xfA")
