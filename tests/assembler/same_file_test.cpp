// Two names name one file when they are one text or lead to one regular
// file or folder; a missing file and a device are nothing to guard.
#include "same_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "scratch_dir.h"
#include "test_files.h"

namespace {

TEST(SameFile, NamesOfOneRegularFileOrFolder) {
  ScratchDir dir;
  const auto at = [&](const char* name) { return dir.path(name); };
  WriteFile(at("prog.rom"), "x");
  WriteFile(at("other.rom"), "x");
  ASSERT_EQ(link(at("prog.rom").c_str(), at("hard.rom").c_str()), 0);
  ASSERT_EQ(symlink(at("prog.rom").c_str(), at("soft.rom").c_str()), 0);
  ASSERT_EQ(mkdir(at("folder").c_str(), 0755), 0);
  ASSERT_EQ(symlink(at("folder").c_str(), at("folder.link").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", at("null.rom").c_str()), 0);
  ASSERT_EQ(symlink(at("missing.rom").c_str(), at("dangling.rom").c_str()), 0);
  const struct {
    std::string first;
    std::string second;
    bool same;
  } cases[] = {
      {at("missing.rom"), at("missing.rom"), true},  // one text, whatever it leads to
      {at("prog.rom"), dir.root().string() + "/./prog.rom", true},
      {at("prog.rom"), at("hard.rom"), true},
      {at("prog.rom"), at("soft.rom"), true},
      {at("folder"), at("folder.link"), true},
      {at("prog.rom"), at("other.rom"), false},
      {at("prog.rom"), at("folder"), false},
      {at("null.rom"), "/dev/null", false},
      {at("prog.rom"), at("missing.rom"), false},
      {at("dangling.rom"), at("missing.rom"), false},
      {at("missing.rom"), at("absent.rom"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameFile(c.first.c_str(), c.second.c_str()), c.same) << c.first << " " << c.second;
    EXPECT_EQ(SameFile(c.second.c_str(), c.first.c_str()), c.same) << c.second << " " << c.first;
  }
}

}  // namespace
