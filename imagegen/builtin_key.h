// The built-in key of -s, a setting of the build.
#pragma once

// The kKeySize bytes of the key, or nullptr in a build that sets none.
const unsigned char* builtin_key();
