// An output is opened without losing a byte of a file the run must keep:
// refused when it is one of the run's files (by device and inode, so links
// count), emptied only when accepted.
#include "output_guard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "scratch_dir.h"
#include "test_files.h"

namespace {

class OutputGuardTest : public ::testing::Test {
 protected:
  std::string Make(const char* name, const char* bytes) {
    const std::string path = dir.path(name);
    WriteFile(path, bytes);
    return path;
  }
  void AddInput(const std::string& path) {
    ASSERT_EQ(files.AddInput(path.c_str(), platform::IdentityOfName(path.c_str())), nullptr);
  }
  // The name of the file the output was refused as, "(opened)" when it was
  // accepted (the descriptor is closed again), or "(failed)".
  std::string Open(const std::string& path, const platform::OutputRules& rules = {}) {
    const platform::GuardedOutput output = platform::OpenGuardedOutput(files, path.c_str(), rules);
    if (output.same_as != nullptr) {
      EXPECT_EQ(output.descriptor, -1) << path;
      return output.same_as;
    }
    if (output.descriptor < 0) return "(failed)";
    close(output.descriptor);
    return "(opened)";
  }

  ScratchDir dir;
  platform::RunFiles files;
};

TEST_F(OutputGuardTest, AnInputIsKeptWholeAndAnyOtherFileIsEmptied) {
  const std::string input = Make("ramcode.rom", "12345678\r\n");
  AddInput(input);
  ASSERT_EQ(symlink(input.c_str(), dir.path("linked.dat").c_str()), 0);
  ASSERT_EQ(link(input.c_str(), dir.path("hard.dat").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", dir.path("null.rom").c_str()), 0);
  AddInput(dir.path("null.rom"));  // a device is no file of the run
  Make("old.dat", "old bytes");
  struct Case {
    const char* name;
    std::string result;
    const char* bytes;  // the file's bytes after the open
  };
  const Case cases[] = {
      {"linked.dat", input, "12345678\r\n"}, {"hard.dat", input, "12345678\r\n"},
      {"old.dat", "(opened)", ""},           {"new.dat", "(opened)", ""},
      {"null.dat", "(opened)", ""},          {"no/such/folder.dat", "(failed)", ""},
  };
  ASSERT_EQ(symlink("/dev/null", dir.path("null.dat").c_str()), 0);
  for (const Case& c : cases) {
    const std::string path = dir.path(c.name);
    EXPECT_EQ(Open(path), c.result) << c.name;
    EXPECT_EQ(ReadBytes(path), c.bytes) << c.name;
  }
  EXPECT_EQ(ReadBytes(input), "12345678\r\n");
}

// Every output keeps every later output from it.
TEST_F(OutputGuardTest, AnOutputIsKeptFromLaterOutputs) {
  const std::string first = dir.path("first.list");
  const std::string second = first + ".link";
  ASSERT_EQ(symlink(first.c_str(), second.c_str()), 0);
  ASSERT_EQ(Open(first), "(opened)");
  WriteFile(first, "written");
  EXPECT_EQ(Open(second), first);
  EXPECT_EQ(ReadBytes(first), "written");
}

const char* kBefore = "checked before";
const char* kAfter = "checked after";
const char* RefuseBefore(const platform::FileIdentity&) { return kBefore; }
const char* RefuseAfter(const platform::FileIdentity&) { return kAfter; }
const char* Accept(const platform::FileIdentity&) { return nullptr; }

// The program's own checks stand before and after the run's files: the
// first that names a file is the one the refusal names. The check after
// them is made only for a file that was there before the open.
TEST_F(OutputGuardTest, TheProgramsChecksRunInTheirPlaces) {
  const std::string input = Make("prog.meta", "kept");
  AddInput(input);
  const std::string linked = dir.path("prog.log");
  ASSERT_EQ(symlink(input.c_str(), linked.c_str()), 0);
  const std::string other = dir.path("other.log");
  const std::string fresh = dir.path("fresh.log");  // not there before the open
  struct Case {
    platform::OutputCheck before;
    platform::OutputCheck after;
    const std::string* path;
    std::string result;
  };
  const Case cases[] = {
      {RefuseBefore, RefuseAfter, &linked, kBefore}, {Accept, RefuseAfter, &linked, input},
      {Accept, RefuseAfter, &other, kAfter},         {Accept, Accept, &other, "(opened)"},
      {nullptr, nullptr, &other, "(opened)"},        {Accept, RefuseAfter, &fresh, "(opened)"},
  };
  for (const Case& c : cases) {
    files.Clear();
    AddInput(input);
    WriteFile(other, "other");
    std::remove(fresh.c_str());
    platform::OutputRules rules;
    rules.check_before = c.before;
    rules.check_existing = c.after;
    EXPECT_EQ(Open(*c.path, rules), c.result);
    EXPECT_EQ(ReadBytes(input), "kept");
    EXPECT_EQ(ReadBytes(other), c.result == "(opened)" && c.path == &other ? "" : "other");
  }
}

// owner_only: a file the open creates is its owner's alone from the start,
// and one that is there is restricted before it is emptied; without it a
// file that is there keeps its mode.
TEST_F(OutputGuardTest, OwnerOnlyLeavesTheFileToItsOwnerAlone) {
  const UmaskGuard mask(022);
  const struct {
    const char* name;
    bool owner_only;
    bool exists;
    mode_t mode;
  } cases[] = {
      {"new", false, false, 0644},
      {"new_owner_only", true, false, 0600},
      {"there", false, true, 0640},
      {"there_owner_only", true, true, 0600},
  };
  for (const auto& c : cases) {
    const std::string path = dir.path(c.name);
    if (c.exists) {
      WriteFile(path, "x");
      ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    }
    platform::OutputRules rules;
    rules.owner_only = c.owner_only;
    ASSERT_EQ(Open(path, rules), "(opened)") << c.name;
    EXPECT_EQ(ModeOf(path), c.mode) << c.name;
    EXPECT_EQ(ReadBytes(path), "") << c.name;
  }
}

}  // namespace
