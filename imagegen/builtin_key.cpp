#include "builtin_key.h"

#include "cipher_run.h"

// The build passes the key as a list of kKeySize byte values, so that it stands
// in the program as bytes and nowhere as text.
#ifdef ROMSMITH_BUILTIN_KEY_BYTES
namespace {
constexpr unsigned char kBuiltInKey[] = {ROMSMITH_BUILTIN_KEY_BYTES};
static_assert(sizeof kBuiltInKey == kKeySize, "the built-in key is a whole key");
}  // namespace

const unsigned char* builtin_key() { return kBuiltInKey; }
#else
const unsigned char* builtin_key() { return nullptr; }
#endif
