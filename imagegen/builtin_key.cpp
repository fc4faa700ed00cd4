#include "builtin_key.h"

// The build passes the key as a list of 16 byte values, so that it stands
// in the program as bytes and nowhere as text.
#ifdef ROMSMITH_BUILTIN_KEY_BYTES
namespace {
constexpr unsigned char kBuiltInKey[] = {ROMSMITH_BUILTIN_KEY_BYTES};
static_assert(sizeof kBuiltInKey == 16, "the built-in key has 16 bytes");
}  // namespace

const unsigned char* builtin_key() { return kBuiltInKey; }
#else
const unsigned char* builtin_key() { return nullptr; }
#endif
