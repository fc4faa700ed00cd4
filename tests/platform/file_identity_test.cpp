#include "file_identity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "scratch_dir.h"
#include "test_files.h"

namespace {

class RunFilesTest : public ::testing::Test {
 protected:
  std::string Make(const char* name, const char* bytes = "x\n") {
    const std::string path = dir.path(name);
    WriteFile(path, bytes);
    return path;
  }
  std::string Path(const char* name) const { return dir.path(name); }
  static platform::FileIdentity Of(const std::string& path) {
    return platform::IdentityOfName(path.c_str());
  }
  static std::string Shown(const char* clash) { return clash != nullptr ? clash : "(none)"; }

  ScratchDir dir;
  platform::RunFiles files;
};

TEST_F(RunFilesTest, NamesThatLeadToOneFileClash) {
  const std::string source = Make("prog.meta");
  const std::string link = Path("prog.list");
  const std::string hard = Path("hard.meta");
  ASSERT_EQ(symlink(source.c_str(), link.c_str()), 0);
  ASSERT_EQ(::link(source.c_str(), hard.c_str()), 0);

  EXPECT_EQ(Shown(files.AddInput(source.c_str(), Of(source))), "(none)");
  // A link and a hard link at an output's name are the input itself.
  EXPECT_EQ(Shown(files.AddOutput(link.c_str(), Of(link))), source);
  EXPECT_EQ(Shown(files.AddOutput(hard.c_str(), Of(hard))), source);
  // Another file under a name that differs only in its path is none.
  const std::string other = Make("other.rom");
  EXPECT_EQ(Shown(files.AddOutput(other.c_str(), Of(other))), "(none)");
  // An input opened after an output that is the same file.
  const std::string again = Path("again.meta");
  ASSERT_EQ(symlink(other.c_str(), again.c_str()), 0);
  EXPECT_EQ(Shown(files.AddInput(again.c_str(), Of(again))), other);
}

// No two outputs of a run are one file, whether the first is read back or
// not; an input is compared with every output.
TEST_F(RunFilesTest, EveryOutputIsKeptFromLaterOutputs) {
  for (const bool readBack : {false, true}) {
    platform::RunFiles run;
    const std::string first = Make("first.out");
    const std::string link = Path("second.out");
    std::remove(link.c_str());
    ASSERT_EQ(symlink(first.c_str(), link.c_str()), 0);
    EXPECT_EQ(Shown(run.AddOutput(first.c_str(), Of(first))), "(none)") << readBack;
    if (readBack) run.AddReadBack(first.c_str(), Of(first));
    EXPECT_EQ(Shown(run.AddOutput(link.c_str(), Of(link))), first) << readBack;
    EXPECT_EQ(Shown(run.AddInput(link.c_str(), Of(link))), first) << readBack;
  }
}

TEST_F(RunFilesTest, OnlyRegularFilesClash) {
  const std::string a = Path("a.out");
  const std::string b = Path("b.meta");
  ASSERT_EQ(symlink("/dev/null", a.c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", b.c_str()), 0);
  EXPECT_FALSE(Of(a).regular);
  EXPECT_EQ(Shown(files.AddInput(b.c_str(), Of(b))), "(none)");
  EXPECT_EQ(Shown(files.AddOutput(a.c_str(), Of(a))), "(none)");
  EXPECT_EQ(Shown(files.AddInput(b.c_str(), Of(b))), "(none)");
  // A name that leads nowhere is no file either.
  EXPECT_FALSE(Of(Path("missing")).regular);
}

// A file whose name now leads elsewhere is no longer a file of the run,
// whatever becomes of its inode.
TEST_F(RunFilesTest, FilesNoLongerFoundByTheirNameAreForgotten) {
  const std::string input = Make("in.meta");
  const std::string kept = Path("kept.meta");
  ASSERT_EQ(::link(input.c_str(), kept.c_str()), 0);
  EXPECT_EQ(Shown(files.AddInput(input.c_str(), Of(input))), "(none)");
  const std::string replacement = Make("new.meta");
  ASSERT_EQ(std::rename(replacement.c_str(), input.c_str()), 0);
  EXPECT_EQ(Shown(files.AddOutput(kept.c_str(), Of(kept))), "(none)");

  const std::string output = Make("out.rom");
  EXPECT_EQ(Shown(files.AddOutput(output.c_str(), Of(output))), "(none)");
  files.Clear();
  EXPECT_EQ(Shown(files.AddInput(output.c_str(), Of(output))), "(none)");
}

}  // namespace
