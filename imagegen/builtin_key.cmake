# romsmith_key_definition(<variable> <key>): sets <variable> to the compile
# definition that builds <key> (32 hexadecimal digits) into builtin_key.cpp
# as a list of 16 byte values, or to nothing for an empty <key>. Any other
# value stops the configuration; the message does not repeat it.
function(romsmith_key_definition variable key)
  if("${key}" STREQUAL "")
    set(${variable} "" PARENT_SCOPE)
    return()
  endif()
  string(LENGTH "${key}" length)
  if(NOT length EQUAL 32 OR NOT "${key}" MATCHES "^[0-9A-Fa-f]+$")
    message(FATAL_ERROR "ROMSMITH_BUILTIN_KEY must be 32 hexadecimal digits, or empty for none")
  endif()
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${key}")
  string(REGEX REPLACE ",$" "" bytes "${bytes}")
  set(${variable} "ROMSMITH_BUILTIN_KEY_BYTES=${bytes}" PARENT_SCOPE)
endfunction()
