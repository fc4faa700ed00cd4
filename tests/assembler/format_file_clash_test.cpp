// An output written in place against the *.meta files of the working
// folder, which a later include may read: by the folder's listing, and
// where the folder cannot be listed (mode 0300, or no descriptor left) by
// the output's own names and its hard links. The tests run as root, whom
// no mode stops, so a folder that must not be listed is read as nobody in a
// child process.
#include "format_file_clash.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "exit_status.h"
#include "fatal_line.h"
#include "scratch_dir.h"
#include "test_files.h"
#include "ucforge_input.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

enum Limit { kAnotherUser, kNoDescriptors };

struct ChildEnd {
  int status;
  std::string errors;  // what the child wrote to standard error
};

// Runs what in a child process in folder: as nobody when the tests run as
// root (a mode 0300 folder then cannot be listed), or with every descriptor
// taken. Returns the child's exit status and its standard error.
ChildEnd InChild(const fs::path& folder, Limit limit, const std::function<int()>& what) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) std::abort();
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    if (::dup2(pipeEnds[1], 2) != 2 || ::chdir(folder.c_str()) != 0) std::_Exit(100);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::_Exit(101);
    if (limit == kAnotherUser && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      std::_Exit(102);
    if (limit == kNoDescriptors) {
      const rlimit few = {32, 32};
      if (::setrlimit(RLIMIT_NOFILE, &few) != 0) std::_Exit(103);
      while (::open("/dev/null", O_RDONLY) >= 0) {
      }
    }
    std::_Exit(what() & 0xFF);
  }
  ::close(pipeEnds[1]);
  std::string errors;
  char buffer[256];
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    errors.append(buffer, static_cast<size_t>(got));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, errors};
}

// The comparison of the output name, as one line: "none", "cannot" or
// "same <format file>".
int PrintComparison(const char* name) {
  const FormatFileClash clash = CompareWithFormatFiles(name, platform::IdentityOfName(name));
  if (clash.kind == FormatFileClash::kSameFile)
    std::fprintf(stderr, "same %s", clash.format_file);
  else
    std::fputs(clash.kind == FormatFileClash::kCannotCompare ? "cannot" : "none", stderr);
  return 0;
}

class FormatFileClashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = ::open(".", O_PATH | O_DIRECTORY);
    // nobody must reach the working folder and own it, as a user's own
    // folder that they may write and search but not list.
    ASSERT_EQ(::chmod(dir.root().c_str(), 0711), 0);
    fs::create_directory(work);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(work.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(::chdir(work.c_str()), 0);
    Write("fmt.meta", "format ! 7 op\n% v\n[8] opcode\n[24] v\nend\n");
    Write("pico.meta", "pico\n");
    Write("prog.meta", "include \"fmt\"\norg 0x0000\nop 1\nend\n");
    Write("other.txt", "other\n");
    fs::create_hard_link("pico.meta", "hard_meta.log");
    fs::create_hard_link("other.txt", "hard_other.log");
    Write("plain.list", "plain\n");
    fs::create_symlink("pico.meta", "to_pico.list");
    Write("aliased.txt", "aliased\n");
    fs::create_symlink("aliased.txt", "alias.meta");
    fs::create_directory("sub");
    Write("sub/far.list", "far\n");
    fs::create_symlink("sub/far.list", "to_far.list");
    // Names that lead to no file: an include could read neither.
    fs::create_symlink("missing.txt", "dangling.meta");
    fs::create_symlink("loop.meta", "loop.meta");
  }
  void TearDown() override {
    ::chmod(work.c_str(), 0700);
    ASSERT_EQ(::fchdir(saved), 0);
    ::close(saved);
  }

  // Writable by nobody, as outputs written in place must be.
  static void Write(const char* name, const char* text) {
    WriteFile(name, text);
    ASSERT_EQ(::chmod(name, 0666), 0);
  }

  struct Case {
    const char* name;
    const char* listed;    // the comparison where the folder is listed
    const char* unlisted;  // where it is not (mode 0300)
  };

  ScratchDir dir;
  fs::path work = dir.root() / "work";
  int saved = -1;
};

TEST_F(FormatFileClashTest, ListedOrNotTheOutputIsNoFormatFile) {
  const Case cases[] = {
      {"pico.meta", "same pico.meta", "same pico.meta"},
      // The last name of its links is compared directly.
      {"to_pico.list", "same pico.meta", "same pico.meta"},
      // So is its own name, which an include reads through the link.
      {"alias.meta", "same alias.meta", "same alias.meta"},
      // A further hard link could be any entry that the listing did not show.
      {"hard_meta.log", "same pico.meta", "cannot"},
      {"hard_other.log", "none", "cannot"},
      {"plain.list", "none", "none"},
      {"to_far.list", "none", "none"},
      {"sub/far.list", "none", "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InChild(work, kAnotherUser, [&c] { return PrintComparison(c.name); }).errors,
              c.listed)
        << c.name;
  }
  ASSERT_EQ(::chmod(work.c_str(), 0300), 0);
  for (const Case& c : cases) {
    EXPECT_EQ(InChild(work, kAnotherUser, [&c] { return PrintComparison(c.name); }).errors,
              c.unlisted)
        << c.name;
  }
}

TEST_F(FormatFileClashTest, WithoutADescriptorOnlyWhatStatTellsIsCompared) {
  // A link cannot be followed without a descriptor: its end is unknown.
  const Case cases[] = {
      {"pico.meta", nullptr, "same pico.meta"}, {"alias.meta", nullptr, "same alias.meta"},
      {"to_pico.list", nullptr, "cannot"},      {"to_far.list", nullptr, "cannot"},
      {"hard_other.log", nullptr, "cannot"},    {"plain.list", nullptr, "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InChild(work, kNoDescriptors, [&c] { return PrintComparison(c.name); }).errors,
              c.unlisted)
        << c.name;
  }
}

TEST_F(FormatFileClashTest, AnEntryThatCannotBeStattedCannotBeCompared) {
  fs::create_directory("locked");
  Write("locked/hidden.meta", "hidden\n");
  fs::create_symlink("locked/hidden.meta", "hidden.meta");
  ASSERT_EQ(::chmod("locked", 0), 0);
  EXPECT_EQ(InChild(work, kAnotherUser, [] { return PrintComparison("plain.list"); }).errors,
            "cannot");
}

// Whole runs as nobody in a folder of mode 0300: each refusal leaves the
// file it names as it was.
TEST_F(FormatFileClashTest, RunsInAFolderThatCannotBeListed) {
  struct RunCase {
    std::vector<std::string> arguments;
    std::string errors;
    FatalCode code;
    const char* kept;
  };
  // The list file of the source twin is a link to a format file.
  Write("twin.meta", "include \"fmt\"\norg 0x0000\nop 1\nend\n");
  fs::create_symlink("pico.meta", "twin.list");
  const RunCase cases[] = {
      {{"prog", ">", "pico.meta"},
       "pico.meta is the same file as pico.meta\n",
       fatalCreateLogFile,
       "pico.meta"},
      {{"prog", ">", "hard_other.log"},
       "cannot compare hard_other.log with the format files\n",
       fatalCreateLogFile,
       "other.txt"},
      {{"twin"}, "twin.list is the same file as pico.meta\n", fatalOpenListFile, "pico.meta"},
  };
  ASSERT_EQ(::chmod(work.c_str(), 0300), 0);
  for (const RunCase& c : cases) {
    const std::string before = ReadBytes(c.kept);
    const ChildEnd end =
        InChild(work, kAnotherUser, [&c] { return ucforge_input::RunArguments(c.arguments); });
    EXPECT_EQ(end.status, ExitStatusOf(c.code)) << c.arguments.back();
    EXPECT_EQ(end.errors, c.errors + FatalLine(c.code)) << c.arguments.back();
    EXPECT_EQ(ReadBytes(c.kept), before) << c.arguments.back();
  }
}

TEST_F(FormatFileClashTest, ASecondRunInAFolderThatCannotBeListedSucceeds) {
  ASSERT_EQ(::chmod(work.c_str(), 0300), 0);
  for (int run = 1; run <= 2; ++run) {
    const ChildEnd end =
        InChild(work, kAnotherUser, [] { return ucforge_input::RunArguments({"prog"}); });
    EXPECT_EQ(end.status, 0) << "run " << run;
    EXPECT_EQ(end.errors, "") << "run " << run;
  }
}

}  // namespace
