// Final outputs: written to temporary files beside the files they replace,
// renamed over them at the end of the run, or removed with every earlier
// output left as it was.
#include "pending_outputs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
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

struct stat StatusOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status;
}

// The user and group no test runs as.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

// Root without the capabilities that let it rename over anything: as an
// ordinary user, it may then write a file of mode 0666 in a folder where it
// may not rename. Given back when the test ends.
class WithoutOverrides {
 public:
  WithoutOverrides() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (::geteuid() != 0 || ::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[_LINUX_CAPABILITY_U32S_3];
    std::copy(std::begin(saved_), std::end(saved_), reduced);
    for (int capability : {CAP_FOWNER, CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
      reduced[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~WithoutOverrides() {
    if (active_) ::syscall(SYS_capset, &header_, saved_);
  }
  bool Active() const { return active_; }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[_LINUX_CAPABILITY_U32S_3]{};
  bool active_ = false;
};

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

// A staged output is copied into its target at the commit: the target keeps
// its inode, and so its owner, mode and further hard links, and nothing of
// it changes before the commit.
TEST_F(PendingOutputsTest, AStagedOutputIsCopiedIntoItsTarget) {
  const std::string path = dir.path("eeprom.dat");
  const std::string other = dir.path("backup.dat");
  WriteFile(path, "earlier, and longer than the new bytes\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  const ino_t inode = StatusOf(path).st_ino;

  platform::OutputPlace place;
  ASSERT_TRUE(place.Find(path.c_str()));
  const int target = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(target, 0);
  const int staged = platform::CreateStagedOutput(target, place, path.c_str(), 0);
  ASSERT_GE(staged, 0);
  ASSERT_EQ(::write(staged, "new\r\n", 5), 5);
  ::close(staged);
  EXPECT_EQ(ReadBytes(path), "earlier, and longer than the new bytes\r\n");
  EXPECT_EQ(Names(dir.root()), (std::vector<std::string>{"backup.dat", "eeprom.dat"}));

  EXPECT_EQ(platform::CommitPendingOutputs().name, nullptr);
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_EQ(ReadBytes(other), "new\r\n");
  EXPECT_EQ(StatusOf(path).st_ino, inode);
  EXPECT_EQ(ModeOf(path), 0640u);
}

// A copy that fails renames nothing: the renamed outputs stay as they were
// and their temporary files go.
TEST_F(PendingOutputsTest, AFailedCopyRenamesNothing) {
  const std::string renamed = dir.path("otp.dat");
  const std::string copied = dir.path("eeprom.dat");
  WriteFile(renamed, "earlier otp\r\n");
  WriteFile(copied, "earlier eeprom\r\n");
  ASSERT_TRUE(Write(renamed, "new otp\r\n"));
  platform::OutputPlace place;
  ASSERT_TRUE(place.Find(copied.c_str()));
  // Open for reading only: emptying it fails.
  const int target = ::open(copied.c_str(), O_RDONLY | O_CLOEXEC);
  const int staged = platform::CreateStagedOutput(target, place, copied.c_str(), 7);
  ASSERT_GE(staged, 0);
  ::close(staged);
  const platform::CommitFailure failure = platform::CommitPendingOutputs();
  EXPECT_EQ(failure.name, copied);
  EXPECT_EQ(failure.tag, 7);
  EXPECT_TRUE(failure.copy);
  EXPECT_EQ(ReadBytes(renamed), "earlier otp\r\n");
  EXPECT_EQ(Names(dir.root()), (std::vector<std::string>{"eeprom.dat", "otp.dat"}));
}

// Where the folder lets the runner write a file but not rename over it, the
// output is staged; a new file there cannot be made at all. Shown as root
// without the capabilities that override permissions.
TEST_F(PendingOutputsTest, AFolderThatAllowsNoRenameStagesItsOutputs) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  const std::filesystem::path sticky = dir.root() / "sticky";
  const std::filesystem::path readOnly = dir.root() / "read-only";
  std::filesystem::create_directories(sticky);
  std::filesystem::create_directories(readOnly);
  struct Case {
    std::string path;
    bool exists;
    platform::GuardedOutput::Status status;
  };
  const Case cases[] = {
      {(sticky / "eeprom.dat").string(), true, platform::GuardedOutput::kOpen},
      {(readOnly / "otp.dat").string(), true, platform::GuardedOutput::kOpen},
      {(readOnly / "zcode.rom").string(), false, platform::GuardedOutput::kCannotCreate},
  };
  for (const Case& c : cases) {
    if (!c.exists) continue;
    WriteFile(c.path, "earlier\r\n");
    ASSERT_EQ(::chown(c.path.c_str(), kOtherUser, kOtherGroup), 0);
    ASSERT_EQ(::chmod(c.path.c_str(), 0666), 0);
  }
  ASSERT_EQ(::chown(sticky.c_str(), kOtherUser, kOtherGroup), 0);
  ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(readOnly.c_str(), 0555), 0);
  {
    WithoutOverrides plain;
    ASSERT_TRUE(plain.Active());
    for (const Case& c : cases) {
      const platform::GuardedOutput output =
          platform::OpenFinalOutput(files, c.path.c_str(), {}, 0);
      EXPECT_EQ(output.status, c.status) << c.path;
      if (output.status != platform::GuardedOutput::kOpen) continue;
      EXPECT_EQ(::write(output.descriptor, "new\r\n", 5), 5);
      ::close(output.descriptor);
    }
    EXPECT_EQ(Names(sticky), std::vector<std::string>{"eeprom.dat"});
    EXPECT_EQ(Names(readOnly), std::vector<std::string>{"otp.dat"});
    EXPECT_EQ(ReadBytes(cases[0].path), "earlier\r\n");
    EXPECT_EQ(platform::CommitPendingOutputs().name, nullptr);
  }
  ASSERT_EQ(::chmod(readOnly.c_str(), 0755), 0);
  for (const Case& c : cases) {
    if (!c.exists) {
      EXPECT_FALSE(std::filesystem::exists(c.path)) << c.path;
      continue;
    }
    EXPECT_EQ(ReadBytes(c.path), "new\r\n") << c.path;
    EXPECT_EQ(StatusOf(c.path).st_uid, kOtherUser) << c.path;
  }
}

// An owner-only output never goes into another user's file.
TEST_F(PendingOutputsTest, AnOwnerOnlyOutputIsNotStagedIntoAnotherUsersFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  const std::string path = dir.path("otp.dat");
  WriteFile(path, "earlier\r\n");
  ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherGroup), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.root().c_str(), 0555), 0);
  platform::OutputRules ownerOnly;
  ownerOnly.owner_only = true;
  {
    WithoutOverrides plain;
    ASSERT_TRUE(plain.Active());
    EXPECT_EQ(platform::OpenFinalOutput(files, path.c_str(), ownerOnly, 0).status,
              platform::GuardedOutput::kCannotCreate);
  }
  ASSERT_EQ(::chmod(dir.root().c_str(), 0755), 0);
  EXPECT_EQ(ModeOf(path), 0666u);
  EXPECT_EQ(ReadBytes(path), "earlier\r\n");
}

// A replaced file's successor gets its owner and group, then its mode.
TEST_F(PendingOutputsTest, AReplacedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  const std::string path = dir.path("romcode.rom");
  WriteFile(path, "earlier\r\n");
  ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherGroup), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  ASSERT_TRUE(Write(path, "new\r\n"));
  EXPECT_EQ(platform::CommitPendingOutputs().name, nullptr);
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_EQ(StatusOf(path).st_uid, kOtherUser);
  EXPECT_EQ(StatusOf(path).st_gid, kOtherGroup);
  EXPECT_EQ(ModeOf(path), 0604u);
}

// The folder is held by a descriptor: moved during the run, it takes its
// temporary file along and gets its output.
TEST_F(PendingOutputsTest, AFolderMovedDuringTheRunGetsItsOutput) {
  std::filesystem::create_directories(dir.root() / "work");
  ASSERT_TRUE(Write(dir.path("work/eeprom.dat"), "new\r\n"));
  std::filesystem::rename(dir.root() / "work", dir.root() / "moved");
  EXPECT_EQ(platform::CommitPendingOutputs().name, nullptr);
  EXPECT_EQ(Names(dir.root() / "moved"), std::vector<std::string>{"eeprom.dat"});
  EXPECT_EQ(ReadBytes(dir.path("moved/eeprom.dat")), "new\r\n");
}

// A link of /proc names an open file, not a path: the file it leads to is
// copied into, and no text read from the link is taken for a folder.
TEST_F(PendingOutputsTest, AFileBehindALinkOfProcIsCopiedInto) {
  const std::string path = dir.path("images.dat");
  const std::string link = dir.path("eeprom.dat");
  WriteFile(path, "earlier\r\n");
  const ino_t inode = StatusOf(path).st_ino;
  const int open = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(open, 0);
  ASSERT_EQ(::symlink(("/proc/self/fd/" + std::to_string(open)).c_str(), link.c_str()), 0);
  EXPECT_TRUE(Write(link, "new\r\n"));
  EXPECT_EQ(Names(dir.root()), (std::vector<std::string>{"eeprom.dat", "images.dat"}));
  EXPECT_EQ(ReadBytes(path), "earlier\r\n");
  EXPECT_EQ(platform::CommitPendingOutputs().name, nullptr);
  ::close(open);
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_EQ(StatusOf(path).st_ino, inode);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

// An output that is the regular file standard output writes would mix with
// the console's lines.
TEST_F(PendingOutputsTest, TheFileOfStandardOutputIsRefused) {
  const std::string path = dir.path("console.txt");
  const std::string link = dir.path("eeprom.dat");
  WriteFile(path, "");
  ASSERT_EQ(::symlink("/dev/stdout", link.c_str()), 0);
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  const int console = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_EQ(::dup2(console, STDOUT_FILENO), STDOUT_FILENO);
  const platform::GuardedOutput output = platform::OpenFinalOutput(files, link.c_str(), {}, 0);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(console);
  EXPECT_EQ(output.status, platform::GuardedOutput::kSameFile);
  EXPECT_STREQ(output.same_as, "standard output");
  EXPECT_EQ(Names(dir.root()), (std::vector<std::string>{"console.txt", "eeprom.dat"}));
}

// Every signal that ends the process removes the temporary files first and
// then ends it as the signal would have. In a child, so that the test's own
// handlers stay.
TEST(PendingOutputSignals, EveryEndingSignalRemovesTheTemporaryFiles) {
  std::vector<int> signals = {SIGHUP,    SIGINT,    SIGQUIT, SIGTERM,      SIGUSR1, SIGUSR2,
                              SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU,      SIGIO,   SIGPWR,
                              SIGSTKFLT, SIGSYS,    SIGTRAP, SIGRTMIN + 2, SIGRTMAX};
  if (platform::kServesFaults)
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signals.push_back(fault);
  for (int signal : signals) {
    ScratchDir dir;
    const std::string path = dir.path("otp.dat");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const struct rlimit noCore = {0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      platform::PrepareOutputSignals();
      platform::StartPendingOutputs(".test-", stderr);
      platform::RunFiles files;
      const platform::GuardedOutput output = platform::OpenFinalOutput(files, path.c_str(), {}, 0);
      if (output.status != platform::GuardedOutput::kOpen) ::_exit(90);
      ::raise(signal);
      ::_exit(91);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
        << strsignal(signal) << ": status " << status;
    EXPECT_TRUE(std::filesystem::is_empty(dir.root())) << strsignal(signal);
  }
}

}  // namespace
