/*
 * Tests the command-line handling: ReadOptions with its helpers IsLogOption and CopyIfNotEmpty,
 * the forming of the source file name, and the closing statistics. ReadOptions returns the fill
 * flag through a reference and each define name through a callback. It sets the log and warning
 * globals directly, so the fixture resets the run state around each test and ReadFrom collects all
 * three.
 */
#include "driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics.h"
#include "exit_status.h"
#include "fatal_line.h"
#include "run_settings.h"
#include "ucforge_input.h"

namespace {

class DriverTest : public ::testing::Test {
 protected:
  // The log name, log flag and warning flag are globals, so they are reset before and after each
  // test.
  void SetUp() override { ResetRunState(); }
  void TearDown() override { ResetRunState(); }
};

struct OptionsRead {
  // bFill starts true, so a case can show whether ReadOptions cleared it.
  bool bFill = true;
  std::vector<std::string> defines;
};

OptionsRead ReadFrom(const std::vector<std::string>& arguments) {
  ucforge_input::CommandLine line(arguments);
  OptionsRead run;
  ReadOptions(line.argc(), line.argv(), run.bFill,
              [&](const char* name) { run.defines.emplace_back(name); });
  return run;
}

TEST_F(DriverTest, Options) {
  struct Case {
    std::vector<std::string> arguments;
    bool bFill;
    int bLogToFile;
    const char* logName;
    bool bNoWarnings;
    std::vector<std::string> defines;
  };
  // In an option position, an empty argument ends the reading, so "-0" after it is ignored. After
  // ">" or "-d", though, the next argument is taken as the value even when it is empty: {">", "",
  // "-0"} keeps bt.log but still reads -0. Any argument starting with '>' turns logging on and
  // takes the next argument as the name. "-d" or "-D" with nothing after it defines nothing, and
  // options not recognised are passed over.
  const Case cases[] = {
      {{"prog"}, true, 0, "bt.log", true, {}},
      {{"prog", "-0"}, false, 0, "bt.log", true, {}},
      {{"prog", "", "-0"}, true, 0, "bt.log", true, {}},
      {{"prog", ">", "", "-0"}, false, 1, "bt.log", true, {}},
      {{"prog", ">", "run.log"}, true, 1, "run.log", true, {}},
      {{"prog", ">ignored", "run.log", "-0"}, false, 1, "run.log", true, {}},
      {{"prog", ">"}, true, 1, "bt.log", true, {}},
      {{"prog", "-d"}, true, 0, "bt.log", true, {}},
      {{"prog", "-d", "-0"}, true, 0, "bt.log", true, {"-0"}},
      {{"prog", "-d", "", "-0"}, false, 0, "bt.log", true, {""}},
      {{"prog", "-D", "Flag", "-d", "x"}, true, 0, "bt.log", true, {"Flag", "x"}},
      {{"prog", "-d", ">", "-0"}, false, 0, "bt.log", true, {">"}},
      {{"prog", "-W"}, true, 0, "bt.log", false, {}},
      {{"prog", "-w"}, true, 0, "bt.log", false, {}},
      {{"prog", "-O", "-x", "-dd", "-00", "-W0", "d", "-"}, true, 0, "bt.log", true, {}},
      {{"prog", "-0", "-d"}, false, 0, "bt.log", true, {}},
      {{"prog", "-0", "", ">", "run.log"}, false, 0, "bt.log", true, {}},
  };
  for (const Case& c : cases) {
    // Each case starts fresh, because the log settings of one case would otherwise carry into the
    // next.
    ResetRunState();
    const OptionsRead run = ReadFrom(c.arguments);
    std::string shown;
    for (const std::string& a : c.arguments) shown += "[" + a + "]";
    EXPECT_EQ(run.bFill, c.bFill) << shown;
    EXPECT_EQ(bLogToFile, c.bLogToFile) << shown;
    EXPECT_STREQ(chLogFileName, c.logName) << shown;
    EXPECT_EQ(bNoWarnings, c.bNoWarnings) << shown;
    EXPECT_EQ(run.defines, c.defines) << shown;
  }
}

TEST_F(DriverTest, IsLogOption) {
  EXPECT_FALSE(IsLogOption(nullptr));
  EXPECT_FALSE(IsLogOption(""));
  // Only a leading '>' counts, and the false answers leave bLogToFile at 0.
  EXPECT_FALSE(IsLogOption("a>"));
  EXPECT_EQ(bLogToFile, 0);
  EXPECT_TRUE(IsLogOption(">"));
  EXPECT_EQ(bLogToFile, 1);
}

TEST_F(DriverTest, CopyIfNotEmpty) {
  char destination[8] = "keep";
  EXPECT_FALSE(CopyIfNotEmpty(nullptr, destination));
  EXPECT_FALSE(CopyIfNotEmpty("", destination));
  EXPECT_STREQ(destination, "keep");
  EXPECT_TRUE(CopyIfNotEmpty("new", destination));
  EXPECT_STREQ(destination, "new");
  // Text that is too long is cut to what fits with its terminator: 8 bytes hold "much to". The
  // call still returns true.
  EXPECT_TRUE(CopyIfNotEmpty("much too long", destination));
  EXPECT_STREQ(destination, "much to");
}

TEST_F(DriverTest, LogFileNameOfMaximalLength) {
  // 255 characters is the longest log name kept; 256 ends the run with its own message before the
  // fatal line.
  const std::string name(255, 'l');
  ReadFrom({"prog", ">", name});
  EXPECT_EQ(chLogFileName, name);
}

TEST_F(DriverTest, LogFileNameTooLongEndsTheRun) {
  const std::string name(256, 'l');
  EXPECT_EXIT(
      ReadFrom({"prog", ">", name}), ::testing::ExitedWithCode(ExitStatusOf(fatalInvalidArguments)),
      "^log file name longer than 255 characters\n" + FatalPattern(fatalInvalidArguments) + "$");
}

TEST_F(DriverTest, SourceFileName) {
  FormSourceFileName("prog");
  EXPECT_STREQ(chSourceFileName, "prog.meta");
  FormSourceFileName("-0");
  EXPECT_STREQ(chSourceFileName, "-0.meta");
  // 250 characters plus ".meta" is the longest name accepted; 251 is fatal. A name like "-0" is
  // used as given.
  const std::string longest(250, 's');
  FormSourceFileName(longest.c_str());
  EXPECT_EQ(chSourceFileName, longest + ".meta");
  const std::string tooLong(251, 's');
  EXPECT_EXIT(
      FormSourceFileName(tooLong.c_str()),
      ::testing::ExitedWithCode(ExitStatusOf(fatalInvalidArguments)),
      "^source name longer than 250 characters\n" + FatalPattern(fatalInvalidArguments) + "$");
}

TEST_F(DriverTest, Statistics) {
  nLineNumber = 13;
  nErrorCount = 2;
  testing::internal::CaptureStdout();
  PrintStatistics();
  // Counts are right-aligned in twenty places; the warning count shows 0 since nothing set it.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n"
            "                  13 sources lines.\n"
            "                   2 syntax errors \n"
            "                   0 syntax warning \n");
}

}  // namespace
