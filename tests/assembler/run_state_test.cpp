// A run leaves the assembler's globals changed (counters, settings, file
// names, listBuffer and its log); ResetRunState sets all of them back, so
// that a run in a process that ran others before comes out as a run of its
// own: the same exit code, console text and files left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "test_files.h"
#include "ucforge_input.h"

namespace {

using Files = std::map<std::string, std::string>;

struct Outcome {
  int code = 0;
  std::string out;
  std::string err;
  Files files;  // every file the run leaves in its folder

  bool operator==(const Outcome& o) const {
    return code == o.code && out == o.out && err == o.err && files == o.files;
  }
};

// Runs run in a fresh folder that holds files.
Outcome RunIn(const Files& files, const std::function<int()>& run) {
  ScratchDir dir;
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir.root());
  for (const auto& [name, bytes] : files) WriteFile(name, bytes);
  Outcome outcome;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  outcome.code = run();
  ResetRunState();  // as the end of the process would: the log is closed and complete
  outcome.out = testing::internal::GetCapturedStdout();
  outcome.err = testing::internal::GetCapturedStderr();
  for (const auto& entry : std::filesystem::directory_iterator(dir.root()))
    if (entry.is_regular_file())
      outcome.files[entry.path().filename().string()] = ReadBytes(entry.path());
  std::filesystem::current_path(home);
  return outcome;
}

Outcome RunSeed(const std::filesystem::path& seed) {
  const std::string input = ReadBytes(seed);
  return RunIn({}, [&input] {
    return ucforge_input::Run(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  });
}

// `ucforge` with arguments, from the state at program start.
Outcome RunCommand(const Files& files, const std::vector<std::string>& arguments) {
  return RunIn(files, [&arguments] { return ucforge_input::RunArguments(arguments); });
}

// The fuzz target runs one input after another in one process: its seeds,
// run once each and then again in the same order, repeat every outcome.
TEST(RunState, FuzzSeedsRunTwiceInOneProcessGiveTheSameOutcomes) {
  std::vector<std::filesystem::path> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(UCFORGE_FUZZ_SEEDS))
    seeds.push_back(entry.path());
  std::sort(seeds.begin(), seeds.end());
  ASSERT_FALSE(seeds.empty());

  std::vector<Outcome> first;
  for (const auto& seed : seeds) first.push_back(RunSeed(seed));
  for (size_t i = 0; i < seeds.size(); ++i) {
    const Outcome again = RunSeed(seeds[i]);
    EXPECT_TRUE(again == first[i]) << seeds[i].filename() << ": exit " << first[i].code << " then "
                                   << again.code << "\n--- first\n"
                                   << first[i].out << "--- again\n"
                                   << again.out;
  }
}

// Runs that each leave a setting of their own behind, every one followed by
// the same run in log mode, with a syntax error and a filler record.
TEST(RunState, NoSettingOfARunReachesTheNext) {
  const std::string format = "format ! 7 op\n% v\n[8] opcode\n[24] v\nend\n";
  const auto program = [&format](const std::string& head) {
    return Files{{"prog.meta", head + "include \"f\"\norg 1\n  op 5\n  bogus\nend\n"},
                 {"f.meta", format}};
  };
  struct Case {
    const char* what;
    Files files;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"ucode file extension", program("file \"bin\"\n"), {"prog"}},
      {"filler character", program("filler \"x\"\n"), {"prog"}},
      {"log file left open", program(""), {"prog", ">", "first.log"}},
      {"51 syntax errors", program(std::string(51, '#') + "\n"), {"prog"}},
  };
  const std::vector<std::string> reference{"prog", ">", "second.log"};
  const Outcome alone = RunCommand(program(""), reference);
  ASSERT_EQ(alone.files.count("second.log"), 1u);
  for (const Case& c : cases) {
    RunCommand(c.files, c.arguments);
    EXPECT_TRUE(RunCommand(program(""), reference) == alone) << "after " << c.what;
  }
}

}  // namespace
