/*
 * Drives syntax and fatal error reporting through the run's shared globals and checks the exact
 * console and log text. A test sets nLineNumber, nColumn and listBuffer.chPending, then calls
 * SyntaxError, which writes the pending source line once, then its error line, and counts the
 * error. FatalError and the fifty-first error end the process, so those tests run as death tests.
 * The child writes standard output to a file through RedirectStdout, and the parent reads that
 * file afterwards.
 */
#include "diagnostics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "exit_status.h"
#include "fatal_line.h"
#include "run_settings.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

class DiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Error count, pending line and log settings persist between tests; resetting first keeps an
    // earlier test's state out of this one.
    ResetRunState();
    pCurrentFileName = "prog.meta";
  }

  // Runs what in console mode and returns what it wrote to standard output.
  template <typename F>
  static std::string Console(F what) {
    // This captures within one process; death-test children write to a file instead.
    testing::internal::CaptureStdout();
    what();
    return testing::internal::GetCapturedStdout();
  }

  // Inside a death test: standard output goes to a file, for the parent to read.
  static void RedirectStdout(const std::string& path) {
    // If stdout cannot be reopened, the child aborts, so the death test fails on its exit status
    // rather than comparing text from the wrong stream.
    if (std::freopen(path.c_str(), "w", stdout) == nullptr) std::abort();
  }
};

TEST_F(DiagnosticsTest, ErrorWithoutTextShowsTheColumnLessTwelve) {
  struct Case {
    int column;
    const char* shown;
  };
  // The shown column is nColumn minus 12, floored at 0 and padded to two places. So 20 gives " 8",
  // 11 and 0 give " 0", and 112 gives "100", wider than the padding.
  const Case cases[] = {{20, " 8"}, {12, " 0"}, {11, " 0"}, {0, " 0"}, {13, " 1"}, {112, "100"}};
  // The line number is padded to four places after "Line ", so 7 shows as "   7".
  nLineNumber = 7;
  for (const Case& c : cases) {
    nColumn = c.column;
    EXPECT_EQ(
        Console([] { SyntaxError(4, nullptr); }),
        std::string("*** ERROR :File prog.meta Line    7 Col ") + c.shown + " Invalid number\n")
        << "column " << c.column;
  }
}

TEST_F(DiagnosticsTest, ErrorWithTextQuotesItAndShowsNoColumn) {
  nLineNumber = 12345;
  nColumn = 40;
  // When text is given, the column is left out even though nColumn is 40. The text is quoted after
  // the message, and 12345 fills the width.
  EXPECT_EQ(Console([] { SyntaxError(1, "#"); }),
            "*** ERROR :File prog.meta Line 12345  Unrecognizable input  '#'\n");
}

TEST_F(DiagnosticsTest, TableTextsKeepTheirBlanks) {
  nLineNumber = 3;
  // The doubled blanks in "Missing :  " and "Incorrect  iCode file" belong to the table texts and
  // are printed as they stand.
  EXPECT_EQ(Console([] { SyntaxError(18, nullptr); }),
            "*** ERROR :File prog.meta Line    3 Col  0 Missing :  \n");
  EXPECT_EQ(Console([] { SyntaxError(31, "x"); }),
            "*** ERROR :File prog.meta Line    3  Incorrect  iCode file  'x'\n");
}

// Number 36 is the last of the table; a number past it has no text.
TEST_F(DiagnosticsTest, TheTableEndsWithTheLongLine) {
  nLineNumber = 3;
  nColumn = 255;
  // 255 minus 12 gives 243. kErrorNumbers is one past the last table entry, so it shows "Unknown
  // error".
  EXPECT_EQ(Console([] { SyntaxError(errLineTooLong, nullptr); }),
            "*** ERROR :File prog.meta Line    3 Col 243 Line longer than 255 characters\n");
  EXPECT_EQ(Console([] { SyntaxError(kErrorNumbers, nullptr); }),
            "*** ERROR :File prog.meta Line    3 Col 243 Unknown error\n");
}

TEST_F(DiagnosticsTest, PendingLineIsWrittenOnceBeforeItsFirstError) {
  nLineNumber = 1;
  std::strcpy(listBuffer.chPending, "mov a, 12g");
  std::string out = Console([] {
    SyntaxError(4, nullptr);
    SyntaxError(1, "g");
    std::strcpy(listBuffer.chPending, "next line");
    nLineNumber = 2;
    SyntaxError(10, nullptr);
  });
  EXPECT_EQ(out,
            "mov a, 12g\n"
            "*** ERROR :File prog.meta Line    1 Col  0 Invalid number\n"
            "*** ERROR :File prog.meta Line    1  Unrecognizable input  'g'\n"
            "next line\n"
            "*** ERROR :File prog.meta Line    2 Col  0 Invalid statement\n");
  EXPECT_EQ(nErrorCount, 3);
  EXPECT_STREQ(listBuffer.chPending, "");
}

TEST_F(DiagnosticsTest, SilencedErrorsAreStillCounted) {
  // With reporting off, nothing is printed and the pending line stays. The count still rises, so
  // the abort limit is reached at the same number.
  bReportErrors = 0;
  std::strcpy(listBuffer.chPending, "line");
  EXPECT_EQ(Console([] { SyntaxError(4, nullptr); }), "");
  EXPECT_EQ(nErrorCount, 1);
  EXPECT_STREQ(listBuffer.chPending, "line");
}

TEST_F(DiagnosticsTest, LinesAreCutAfter256Characters) {
  const std::string longText(300, 'x');
  // Output is cut at 256 characters. Empty text and WriteLine each write only the newline.
  EXPECT_EQ(Console([&] { listBuffer.WriteText(longText.c_str()); }), std::string(256, 'x') + "\n");
  EXPECT_EQ(Console([] { listBuffer.WriteText(""); }), "\n");
  EXPECT_EQ(Console([] { listBuffer.WriteLine(); }), "\n");

  // A pending line of 274 characters is cut at 256 in the same way.
  std::memset(listBuffer.chPending, 'p', 274);
  listBuffer.chPending[274] = '\0';
  EXPECT_EQ(Console([] { listBuffer.FlushPendingLine(); }), std::string(256, 'p') + "\n");

  // A long file name: the error line is cut like any other.
  const std::string longName(250, 'f');
  pCurrentFileName = longName.c_str();
  std::string out = Console([] { SyntaxError(4, nullptr); });
  EXPECT_EQ(
      out,
      ("*** ERROR :File " + longName + " Line    0 Col  0 Invalid number").substr(0, 256) + "\n");
}

TEST_F(DiagnosticsTest, FiftyErrorsLetTheRunGoOn) {
  bReportErrors = 0;
  // Fifty errors stay under the limit, so the process keeps running.
  for (int i = 0; i < 50; ++i) SyntaxError(4, nullptr);
  EXPECT_EQ(nErrorCount, 50);
}

TEST_F(DiagnosticsTest, FiftyFirstErrorAbortsWithCodeMinus14) {
  ScratchDir dir;
  const std::string out = dir.path("out.txt");
  EXPECT_EXIT(
      {
        RedirectStdout(out);
        std::strcpy(listBuffer.chPending, "bad line");
        nLineNumber = 9;
        for (int i = 0; i < 60; ++i) SyntaxError(1, "#");
      },
      ::testing::ExitedWithCode(ExitStatusOf(fatalTooManyErrors)),
      "^" + FatalPattern(fatalTooManyErrors) + "$");

  std::string expected = "bad line\n";
  for (int i = 0; i < 51; ++i)
    expected += "*** ERROR :File prog.meta Line    9  Unrecognizable input  '#'\n";
  // The abort sentence goes to standard output, while standard error carries only the fatal line
  // that the pattern matches.
  expected += "Too many syntax errors.  Translation aborted.\n";
  EXPECT_EQ(ReadBytes(out), expected);
}

TEST_F(DiagnosticsTest, FatalErrorsWriteTheirTableText) {
  struct Case {
    FatalCode code;
    const char* text;
  };
  const Case cases[] = {
      {fatalInvalidArguments, "Invalid command line arguments"},
      {fatalOpenListFile, "Failed to open list file or this file is opened by other editor"},
      {fatalCreateIcodeFile, "Failed to create intermediate code file"},
      {fatalSystemError, "Unexpected System Error"},
      {fatalConstantTable, "Invaild Constant table"},
      {fatalCommandTable, "Invalid Command table"},
      {fatalCreateLogFile, "Failed to create log file"},
  };
  for (const Case& c : cases) {
    // Each fatal code exits with its own status and writes "*** Fatal Translator error: " plus its
    // table text, exactly as stored, to standard error.
    EXPECT_EXIT(FatalError(c.code), ::testing::ExitedWithCode(ExitStatusOf(c.code)),
                std::string("^\\*\\*\\* Fatal Translator error: ") + c.text + "\n$")
        << c.code;
  }
}

TEST_F(DiagnosticsTest, UnknownFatalCodeEndsAsSystemError) {
  // Neither 0 nor -15 is a fatal code; both end with the system-error status and text.
  EXPECT_EXIT(FatalError(0), ::testing::ExitedWithCode(ExitStatusOf(fatalSystemError)),
              "^" + FatalPattern(fatalSystemError) + "$");
  EXPECT_EXIT(FatalError(-15), ::testing::ExitedWithCode(ExitStatusOf(fatalSystemError)),
              "^" + FatalPattern(fatalSystemError) + "$");
}

TEST_F(DiagnosticsTest, LogModeWritesEveryLineToTheLogWithCrLf) {
  ScratchDir dir;
  const std::string out = dir.path("out.txt");
  const std::string log = dir.path("run.log");
  EXPECT_EXIT(
      {
        RedirectStdout(out);
        bLogToFile = 1;
        std::strcpy(chLogFileName, log.c_str());
        listBuffer.WriteText("first");
        listBuffer.WriteText("");
        std::strcpy(listBuffer.chPending, "org 0x10 12g");
        nLineNumber = 4;
        nColumn = 30;
        SyntaxError(4, nullptr);
        // Ending the process closes the log: everything written stays.
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^$");
  EXPECT_EQ(ReadBytes(log),
            "first\r\n"
            "\r\n"
            "org 0x10 12g\r\n"
            "*** ERROR :File prog.meta Line    4 Col 18 Invalid number\r\n");
  // In log mode standard output stays empty.
  EXPECT_EQ(ReadBytes(out), "");
}

TEST_F(DiagnosticsTest, LogKeepsTheLinesBeforeAFatalError) {
  ScratchDir dir;
  const std::string log = dir.path("bt.log");
  EXPECT_EXIT(
      {
        bLogToFile = 1;
        std::strcpy(chLogFileName, log.c_str());
        listBuffer.WriteText("progress");
        FatalError(fatalCreateIcodeFile);
      },
      ::testing::ExitedWithCode(ExitStatusOf(fatalCreateIcodeFile)),
      "^" + FatalPattern(fatalCreateIcodeFile) + "$");
  // Lines written before FatalError stay in the log.
  EXPECT_EQ(ReadBytes(log), "progress\r\n");
}

TEST_F(DiagnosticsTest, LogThatCannotBeCreatedIsFatal) {
  ScratchDir dir;
  const std::string out = dir.path("out.txt");
  const std::string log = dir.path("missing/dir/bt.log");
  EXPECT_EXIT(
      {
        RedirectStdout(out);
        bLogToFile = 1;
        std::strcpy(chLogFileName, log.c_str());
        listBuffer.WriteText("never written");
      },
      ::testing::ExitedWithCode(ExitStatusOf(fatalCreateLogFile)),
      "^" + FatalPattern(fatalCreateLogFile) + "$");
  EXPECT_EQ(ReadBytes(out), "");
}

// A log that is a format file of the working directory, under any name:
// the clash names the first such .meta file in name order, and nothing is
// written over it.
TEST_F(DiagnosticsTest, LogThatIsAFormatFileIsFatalBeforeItIsWritten) {
  ScratchDir dir;
  // zz.meta gets two more names, aa.meta and run.log, both hard links to it, while mm.meta is a
  // different file. The clash must name aa.meta, the first in name order, rather than zz.meta or
  // mm.meta.
  WriteFile(dir.path("zz.meta"), "format ! 1 op\n");
  ASSERT_EQ(link(dir.path("zz.meta").c_str(), dir.path("aa.meta").c_str()), 0);
  ASSERT_EQ(link(dir.path("zz.meta").c_str(), dir.path("run.log").c_str()), 0);
  WriteFile(dir.path("mm.meta"), "other\n");
  EXPECT_EXIT(
      {
        if (chdir(dir.path("").c_str()) != 0) std::abort();
        bLogToFile = 1;
        std::strcpy(chLogFileName, "run.log");
        listBuffer.WriteText("never written");
      },
      ::testing::ExitedWithCode(ExitStatusOf(fatalCreateLogFile)),
      "^run\\.log is the same file as aa\\.meta\n" + FatalPattern(fatalCreateLogFile) + "$");
  // The format file keeps its text, because the comparison happens before any byte of the log is
  // written.
  EXPECT_EQ(ReadBytes(dir.path("zz.meta")), "format ! 1 op\n");
}

}  // namespace
