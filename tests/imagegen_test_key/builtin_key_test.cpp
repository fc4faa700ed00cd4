// -s in a build whose built-in key is the test key of the test tree.
#include "builtin_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exit_codes.h"
#include "options.h"
#include "read_options.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

Bytes TestKey() { return from_hex(ROMSMITH_TEST_KEY_HEX); }

TEST(BuiltInKey, IsTheTestKeyAsBytes) {
  ASSERT_NE(builtin_key(), nullptr);
  EXPECT_EQ(Bytes(builtin_key(), builtin_key() + 16), TestKey());
}

// -s writes all 16 bytes of the key buffer; a -k behind it writes over as
// many as its file gives.
TEST(BuiltInKey, FillsTheKeyBufferInOptionOrder) {
  ScratchDir dir;
  const std::string pw = dir.path("pw");
  WriteFile(pw, "a0a1a2a3\na4a5a6a7\n");
  Bytes behind_pw = TestKey();
  for (int i = 0; i < 8; ++i) behind_pw[i] = static_cast<unsigned char>(0xA0 + i);
  const struct {
    std::vector<std::string> args;
    Bytes key;
    int key_length;
  } cases[] = {
      {{"-s"}, TestKey(), 16},
      {{"-k8", pw, "-s"}, TestKey(), 8},
      {{"-s", "-k8", pw}, behind_pw, 8},
  };
  for (const auto& c : cases) {
    Settings s;
    std::string console;
    EXPECT_EQ(ReadOptions(c.args, s, &console), kRunImages) << c.args.size();
    EXPECT_EQ(console, "");
    EXPECT_TRUE(s.encryption_flag);
    EXPECT_EQ(s.key_length, c.key_length);
    EXPECT_EQ(Bytes(s.key_buffer, s.key_buffer + 16), c.key);
  }
}

// An earlier -s does not keep a run going whose pw file is refused.
TEST(BuiltInKey, RefusedPwFileEndsTheRunAfterIt) {
  ScratchDir dir;
  Settings s;
  std::string console;
  EXPECT_EQ(ReadOptions({"-s", "-k", dir.path("none")}, s, &console), kExitFailure);
  EXPECT_EQ(console, "cannot open pw file " + dir.path("none") + "\n");
}

}  // namespace
