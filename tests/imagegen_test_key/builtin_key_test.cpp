// -s in a build whose built-in key is the test key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtin_key.h"
#include "options.h"

namespace {

TEST(BuiltInKey, IsTheTestKey) {
  ASSERT_NE(builtin_key(), nullptr);
  char hex[33];
  for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", builtin_key()[i]);
  EXPECT_STREQ(hex, ROMSMITH_TEST_KEY_HEX);
}

}  // namespace
