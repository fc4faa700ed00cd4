// Final outputs: written to temporary files beside the files they replace,
// renamed over them at the end of the run, or removed with every earlier
// output left as it was.
#include "pending_outputs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "output_guard.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

class PendingOutputsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::StartPendingOutputs(".test-", stderr); }
  void TearDown() override { platform::DiscardPendingOutputs(); }

  // Opens path as a final output and writes bytes to it; the descriptor is
  // closed again. False when it was not opened.
  bool Write(const std::string& path, const std::string& bytes) {
    const platform::GuardedOutput output = platform::OpenFinalOutput(files, path.c_str(), {}, 0);
    if (output.status != platform::GuardedOutput::kOpen) return false;
    const bool written = ::write(output.descriptor, bytes.data(), bytes.size()) ==
                         static_cast<ssize_t>(bytes.size());
    ::close(output.descriptor);
    return written;
  }

  // The names in folder, sorted.
  static std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDir dir;
  platform::RunFiles files;
};

mode_t ModeOf(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

TEST_F(PendingOutputsTest, ANewOutputAppearsOnlyWhenCommitted) {
  const std::string path = dir.path("eeprom.dat");
  ASSERT_TRUE(Write(path, "new\r\n"));
  const std::vector<std::string> during = Names(dir.root());
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during[0].rfind(".test-", 0), 0u) << during[0];
  EXPECT_EQ(during[0].size(), std::string(".test-XXXXXX").size());

  EXPECT_EQ(platform::CommitPendingOutputs().name, nullptr);
  EXPECT_EQ(Names(dir.root()), std::vector<std::string>{"eeprom.dat"});
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(ModeOf(path), 0666 & ~mask);
}

TEST_F(PendingOutputsTest, ADiscardedOutputLeavesTheEarlierOne) {
  const std::string path = dir.path("otp.dat");
  WriteFile(path, "earlier\r\n");
  ASSERT_TRUE(Write(path, "new\r\n"));
  platform::DiscardPendingOutputs();
  EXPECT_EQ(Names(dir.root()), std::vector<std::string>{"otp.dat"});
  EXPECT_EQ(ReadBytes(path), "earlier\r\n");
  EXPECT_EQ(platform::CommitPendingOutputs().name, nullptr);  // nothing left to commit
  EXPECT_EQ(ReadBytes(path), "earlier\r\n");
}

// A link stays a link, and the file it leads to, in another folder, is
// replaced there with the mode it had; no temporary file stays in either.
TEST_F(PendingOutputsTest, TheFileALinkLeadsToIsReplacedWhereItIs) {
  std::filesystem::create_directories(dir.root() / "work");
  std::filesystem::create_directories(dir.root() / "images");
  const std::string target = dir.path("images/eeprom.dat");
  const std::string link = dir.path("work/eeprom.dat");
  WriteFile(target, "earlier\r\n");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(::symlink("../images/eeprom.dat", link.c_str()), 0);
  ASSERT_TRUE(Write(link, "new\r\n"));
  EXPECT_EQ(Names(dir.root() / "images").size(), 2u);  // beside the file it replaces
  EXPECT_EQ(platform::CommitPendingOutputs().name, nullptr);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), "new\r\n");
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(Names(dir.root() / "images"), std::vector<std::string>{"eeprom.dat"});
  EXPECT_EQ(Names(dir.root() / "work"), std::vector<std::string>{"eeprom.dat"});
}

TEST_F(PendingOutputsTest, AFileWithFurtherHardLinksIsReplacedByANewFile) {
  const std::string path = dir.path("romcode.rom");
  const std::string other = dir.path("backup.rom");
  WriteFile(path, "earlier\r\n");
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  ASSERT_TRUE(Write(path, "new\r\n"));
  EXPECT_EQ(platform::CommitPendingOutputs().name, nullptr);
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_EQ(ReadBytes(other), "earlier\r\n");
}

// Two names that lead to one file that is not there yet are one output.
TEST_F(PendingOutputsTest, TwoNamesOfOneMissingFileClash) {
  const std::string first = dir.path("romcode.rom");
  const std::string second = dir.path("ramcode.rom");
  ASSERT_EQ(::symlink("x.rom", first.c_str()), 0);
  ASSERT_EQ(::symlink("./x.rom", second.c_str()), 0);
  ASSERT_TRUE(Write(first, "new\r\n"));
  const platform::GuardedOutput clash = platform::OpenFinalOutput(files, second.c_str(), {}, 0);
  EXPECT_EQ(clash.status, platform::GuardedOutput::kSameFile);
  EXPECT_EQ(clash.same_as, first);
  EXPECT_EQ(clash.descriptor, -1);
  EXPECT_EQ(platform::FinalOutputAt(dir.path("x.rom").c_str()), first);
}

// A name that leads to no regular file is written in place: nothing to
// rename, nothing to remove.
TEST_F(PendingOutputsTest, ADeviceIsWrittenDirectly) {
  const std::string path = dir.path("flash.dat");
  ASSERT_EQ(::symlink("/dev/null", path.c_str()), 0);
  ASSERT_TRUE(Write(path, "new\r\n"));
  EXPECT_EQ(Names(dir.root()), std::vector<std::string>{"flash.dat"});
  platform::DiscardPendingOutputs();
  EXPECT_TRUE(std::filesystem::is_symlink(path));
}

// The first rename that fails is reported; the outputs renamed before it
// are new, the temporary files behind it removed and their outputs kept.
TEST_F(PendingOutputsTest, AFailedRenameKeepsWhatWasRenamedBeforeIt) {
  const std::string a = dir.path("program.lis");
  const std::string b = dir.path("romcode.rom");
  const std::string c = dir.path("ramcode.rom");
  WriteFile(c, "earlier\r\n");
  ASSERT_TRUE(Write(a, "new a\r\n"));
  const platform::GuardedOutput output = platform::OpenFinalOutput(files, b.c_str(), {}, -13);
  ASSERT_EQ(output.status, platform::GuardedOutput::kOpen);
  ::close(output.descriptor);
  ASSERT_TRUE(Write(c, "new c\r\n"));
  // A folder that is not empty takes the place of the second output.
  std::filesystem::create_directories(b + "/in");
  const platform::CommitFailure failure = platform::CommitPendingOutputs();
  EXPECT_EQ(failure.name, b);
  EXPECT_EQ(failure.tag, -13);
  EXPECT_EQ(ReadBytes(a), "new a\r\n");
  EXPECT_EQ(ReadBytes(c), "earlier\r\n");
  EXPECT_EQ(Names(dir.root()),
            (std::vector<std::string>{"program.lis", "ramcode.rom", "romcode.rom"}));
}

}  // namespace
