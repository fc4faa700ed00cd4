#include "source_buffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics.h"
#include "exit_status.h"
#include "fatal_line.h"
#include "run_files.h"
#include "run_settings.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

// Reading sets the line number, the column and listBuffer's pending line.
class SourceBuffer : public ::testing::Test {
 protected:
  void SetUp() override { ResetRunState(); }
  void TearDown() override { ResetRunState(); }
};

// One character of the trace: the character, then line.column.
std::string Step(char c) {
  std::string shown;
  switch (c) {
    case '\0':
      shown = "NUL";
      break;
    case '\r':
      shown = "CR";
      break;
    case '\t':
      shown = "TAB";
      break;
    case EndOfFileChar:
      shown = "EOF";
      break;
    default:
      shown = std::string(1, c);
  }
  return shown + "@" + std::to_string(nLineNumber) + "." + std::to_string(nColumn);
}

// The current character after construction, then every NextChar up to the
// second end-of-file report.
std::vector<std::string> Trace(const std::string& bytes) {
  ScratchDir dir;
  const std::string path = dir.path("in.meta");
  WriteFile(path, bytes);
  CSourceBuffer buffer(path.c_str());
  std::vector<std::string> steps{Step(*buffer.cursor)};
  int eofSeen = 0;
  for (int i = 0; i < 1000 && eofSeen < 2; ++i) {
    const char c = buffer.NextChar();
    EXPECT_EQ(c, *buffer.cursor);
    steps.push_back(Step(c));
    if (c == EndOfFileChar) ++eofSeen;
  }
  return steps;
}

using Steps = std::vector<std::string>;

TEST_F(SourceBuffer, CharactersLineEndsAndColumns) {
  struct Case {
    const char* name;
    std::string bytes;
    Steps steps;
  };
  const Case cases[] = {
      {"empty file", "", {"NUL@1.0", "NUL@1.0", "EOF@1.0", "EOF@1.0"}},
      {"two lines with line ends",
       "ab\nc\n",
       {"a@1.0", "b@1.1", "NUL@1.2", "NUL@1.2", "c@2.0", "NUL@2.1", "NUL@2.1", "NUL@3.0", "NUL@3.0",
        "EOF@3.0", "EOF@3.0"}},
      {"last line without line end",
       "ab\nc",
       {"a@1.0", "b@1.1", "NUL@1.2", "NUL@1.2", "c@2.0", "NUL@2.1", "NUL@2.1", "EOF@2.0",
        "EOF@2.0"}},
      {"CR LF on disk is one line end",
       "a\r\nb\r\n",
       {"a@1.0", "NUL@1.1", "NUL@1.1", "b@2.0", "NUL@2.1", "NUL@2.1", "NUL@3.0", "NUL@3.0",
        "EOF@3.0", "EOF@3.0"}},
      {"TAB moves to the next multiple of four",
       "a\tb",
       {"a@1.0", "TAB@1.4", "b@1.5", "NUL@1.6", "NUL@1.6", "EOF@1.0", "EOF@1.0"}},
      {"TAB at the start of a later line has column 4",
       "\tx\n\ty",
       {"TAB@1.0", "x@1.1", "NUL@1.2", "NUL@1.2", "TAB@2.4", "y@2.5", "NUL@2.6", "NUL@2.6",
        "EOF@2.0", "EOF@2.0"}},
      {"0x7F ends the input in the middle of a line",
       "a\x7f"
       "b\nmore\n",
       {"a@1.0", "EOF@1.1", "EOF@1.1"}},
      {"a lone CR inside a line is its line end",
       "a\rb\nc",
       {"a@1.0", "CR@1.1", "CR@1.1", "c@2.0", "NUL@2.1", "NUL@2.1", "EOF@2.0", "EOF@2.0"}},
      {"a NUL inside a line is its line end",
       std::string("a\0b\nc", 5),
       {"a@1.0", "NUL@1.1", "NUL@1.1", "c@2.0", "NUL@2.1", "NUL@2.1", "EOF@2.0", "EOF@2.0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Trace(c.bytes), c.steps) << c.name;
}

// A buffer read to its end stays there while the files after it are read
// (which take its memory), as the passes read their files.
TEST_F(SourceBuffer, AFileReadToItsEndStaysThereWhileTheNextIsRead) {
  ScratchDir dir;
  const std::string first = std::string(200, 'a') + "\r\n" + std::string(200000, 'b');
  WriteFile(dir.path("first.meta"), first);
  WriteFile(dir.path("second.meta"), "0x12 c\r\nd");
  CSourceBuffer earlier(dir.path("first.meta").c_str());
  while (earlier.NextChar() != EndOfFileChar) {
  }
  CSourceBuffer later(dir.path("second.meta").c_str());
  EXPECT_STREQ(later.chLine, "0x12 c");
  EXPECT_STREQ(listBuffer.chPending, "0x12 c");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(earlier.NextChar(), EndOfFileChar);
  }
  EXPECT_EQ(earlier.chLine[0], EndOfFileChar);
  std::string text;
  for (char c = *later.cursor; c != EndOfFileChar; c = later.NextChar()) text += c;
  // Each line's terminator, then its line end reported.
  EXPECT_EQ(text, std::string("0x12 c\0\0d\0\0", 11));
}

TEST_F(SourceBuffer, EveryLineReadIsLeftInThePendingLine) {
  ScratchDir dir;
  WriteFile(dir.path("in.meta"), "first\nsecond");
  CSourceBuffer buffer(dir.path("in.meta").c_str());
  EXPECT_STREQ(listBuffer.chPending, "first");
  while (*buffer.cursor != 'd') buffer.NextChar();
  EXPECT_STREQ(listBuffer.chPending, "second");
  while (buffer.NextChar() != EndOfFileChar) {
  }
  // The end-of-file line leaves the last real line there.
  EXPECT_STREQ(listBuffer.chPending, "second");
  EXPECT_EQ(nLineNumber, 2);
}

// Each kind at and past its bound: the source and a format file read 255
// characters of a line, report a longer one at the end of its text and pass
// over its rest; the list file reads 271 and cuts a longer line (which the
// preprocessor never writes) into pieces; the intermediate code file reads
// every line whole. A CR LF pair is the line end, not two characters.
TEST_F(SourceBuffer, LinesAtAndPastTheBoundOfEachKind) {
  struct Case {
    const char* name;
    InputKind kind;
    std::string bytes;
    std::vector<std::string> lines;
    std::string console;  // what the reading reported
  };
  const std::string full(255, 'x');
  const std::string tooLong =
      full + "\n*** ERROR :File in.meta Line    1 Col 243 " + "Line longer than 255 characters\n";
  const std::string list(271, 'l');
  const Case cases[] = {
      {"source, 255", InputKind::kSource, full + "\nz\n", {full, "z", ""}, ""},
      {"source, 255 and CR LF", InputKind::kSource, full + "\r\nz", {full, "z"}, ""},
      {"source, 255 at the end", InputKind::kSource, full, {full}, ""},
      {"source, 256", InputKind::kSource, full + "y\nz\n", {full, "z", ""}, tooLong},
      {"source, 256 and CR LF", InputKind::kSource, full + "y\r\nz", {full, "z"}, tooLong},
      {"source, 600 at the end", InputKind::kSource, full + std::string(345, 'r'), {full}, tooLong},
      {"source, a lone CR as character 256",
       InputKind::kSource,
       full + "\rz\nw",
       {full, "w"},
       tooLong},
      {"format file, 255", InputKind::kFormatFile, full + "\nz", {full, "z"}, ""},
      {"format file, 256", InputKind::kFormatFile, full + "y\nz", {full, "z"}, tooLong},
      {"format file, 10000",
       InputKind::kFormatFile,
       full + std::string(9745, ' ') + "op 2\nz",
       {full, "z"},
       tooLong},
      {"list file, 256", InputKind::kListFile, full + "y\nz", {full + "y", "z"}, ""},
      {"list file, 271", InputKind::kListFile, list + "\r\nz", {list, "z"}, ""},
      {"list file, 272", InputKind::kListFile, list + "y\nz", {list, "y", "z"}, ""},
      {"intermediate code file, 256", InputKind::kIcodeFile, full + "y\nz", {full + "y", "z"}, ""},
      {"intermediate code file, 3000",
       InputKind::kIcodeFile,
       std::string(3000, 'i') + "\r\nz",
       {std::string(3000, 'i'), "z"},
       ""},
  };
  for (const Case& c : cases) {
    ResetRunState();
    pCurrentFileName = "in.meta";
    ScratchDir dir;
    WriteFile(dir.path("in.meta"), c.bytes);
    testing::internal::CaptureStdout();
    std::vector<std::string> lines;
    {
      CSourceBuffer buffer(dir.path("in.meta").c_str(), c.kind);
      while (*buffer.cursor != EndOfFileChar && lines.size() < 10) {
        lines.push_back(buffer.chLine);
        while (!buffer.eolDelivered) buffer.NextChar();
        buffer.NextChar();  // loads the next line
      }
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(nLineNumber, static_cast<int>(c.lines.size())) << c.name;
    EXPECT_EQ(nErrorCount, c.console.empty() ? 0 : 1) << c.name;
  }
}

// The column of the report is where the line's text ends: TABs count as
// they do for every other error of the line.
TEST_F(SourceBuffer, ALongLineIsReportedAtTheColumnWhereItsTextEnds) {
  ScratchDir dir;
  WriteFile(dir.path("in.meta"), "a\n\t" + std::string(300, 'x'));
  pCurrentFileName = "in.meta";
  testing::internal::CaptureStdout();
  {
    CSourceBuffer buffer(dir.path("in.meta").c_str());
    while (buffer.NextChar() != EndOfFileChar) {
    }
  }
  // The TAB has column 4 and the 254 characters behind it columns 5 to 258:
  // the text ends at column 259.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\t" + std::string(254, 'x') +
                "\n*** ERROR :File in.meta Line    2 Col 247 Line longer than 255 characters\n");
}

// The pending copy of a line is cut to its room; the line itself is whole.
TEST_F(SourceBuffer, APendingCopyOfALongLineIsCutToItsRoom) {
  ScratchDir dir;
  WriteFile(dir.path("in.icode"), std::string(1000, 'i') + "\n");
  CSourceBuffer buffer(dir.path("in.icode").c_str(), InputKind::kIcodeFile);
  EXPECT_EQ(std::strlen(buffer.chLine), 1000u);
  EXPECT_EQ(std::string(listBuffer.chPending), std::string(sizeof listBuffer.chPending - 1, 'i'));
}

TEST_F(SourceBuffer, OpeningSetsTheLineNumberAnew) {
  ScratchDir dir;
  WriteFile(dir.path("in.meta"), "a\n");
  nLineNumber = 77;
  CSourceBuffer buffer(dir.path("in.meta").c_str());
  EXPECT_EQ(nLineNumber, 1);
}

// The death tests start from the state at program start and leave it so.
class SourceBufferDeath : public SourceBuffer {};

TEST_F(SourceBufferDeath, MissingFileEndsWithMinus2AndItsName) {
  ScratchDir dir;
  const std::string path = dir.path("prog.meta");
  EXPECT_EXIT(CSourceBuffer buffer(path.c_str()),
              ::testing::ExitedWithCode(ExitStatusOf(fatalOpenSourceFile)),
              "^\\*\\*\\* Fatal Translator error:can not find file or this file is opened by "
              "other editor :  " +
                  path + "\n$");
}

class OtherInput : public CTextInBuffer {
 public:
  OtherInput(const char* name, FatalCode code) : CTextInBuffer(name, code) {}
  char ReadLine() override { return '\0'; }
};

TEST_F(SourceBufferDeath, OtherOpenCodesEndThroughFatalError) {
  ScratchDir dir;
  const std::string path = dir.path("fmt.meta");
  EXPECT_EXIT(OtherInput input(path.c_str(), fatalOpenFormatFile),
              ::testing::ExitedWithCode(ExitStatusOf(fatalOpenFormatFile)),
              "^" + FatalPattern(fatalOpenFormatFile) + "$");
}

const InputKind kEveryKind[] = {InputKind::kSource, InputKind::kFormatFile, InputKind::kListFile,
                                InputKind::kIcodeFile};

// Tests run as root, whom permission bits do not stop: the open flags show
// that a read-only file is never asked for writing.
TEST_F(SourceBuffer, InputsAreOpenedForReadingOnly) {
  ScratchDir dir;
  const std::string path = dir.path("in.meta");
  WriteFile(path, "ab\n");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  for (InputKind kind : kEveryKind) {
    ResetRunState();  // each kind opens the file in a run of its own
    CSourceBuffer buffer(path.c_str(), kind);
    EXPECT_EQ(fcntl(buffer.file.Descriptor(), F_GETFL) & O_ACCMODE, O_RDONLY);
    EXPECT_EQ(*buffer.cursor, 'a');
  }
}

// Opened for reading only, the buffer is the only reader of the pipe: the
// end of the writer's data is the end of the file.
TEST_F(SourceBuffer, AFifoIsReadToItsEnd) {
  ScratchDir dir;
  const std::string path = dir.path("fifo.meta");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  alarm(20);  // a reader that also holds the writing end would wait for ever
  std::thread writer([&path] { WriteFile(path, "ab\ncd"); });
  std::string text;
  {
    CSourceBuffer buffer(path.c_str());
    for (char c = *buffer.cursor; c != EndOfFileChar; c = buffer.NextChar())
      if (c != '\0') text += c;
  }
  writer.join();
  alarm(0);
  EXPECT_EQ(text, "abcd");
}

TEST_F(SourceBufferDeath, AReadErrorEndsTheRunWithTheCodeOfTheFile) {
  struct Case {
    InputKind kind;
    FatalCode code;
  };
  const Case cases[] = {
      {InputKind::kSource, fatalOpenSourceFile},
      {InputKind::kFormatFile, fatalOpenFormatFile},
      {InputKind::kListFile, fatalOpenListFile},
      {InputKind::kIcodeFile, fatalSystemError},
  };
  // Address 0 of the process's own memory cannot be read: an I/O error.
  ScratchDir dir;
  const std::string path = dir.path("in.meta");
  ASSERT_EQ(symlink("/proc/self/mem", path.c_str()), 0);
  for (const Case& c : cases) {
    EXPECT_EXIT(CSourceBuffer buffer(path.c_str(), c.kind),
                ::testing::ExitedWithCode(ExitStatusOf(c.code)), "^" + FatalPattern(c.code) + "$");
  }
}

// The source and format files are compared with the outputs of the run; the
// list and intermediate code files are outputs of the run read back.
TEST_F(SourceBufferDeath, AnOutputOfTheRunIsNoSourceOrFormatFile) {
  ScratchDir dir;
  const std::string output = dir.path("prog.icode");
  const std::string link = dir.path("fmt.meta");
  WriteFile(output, "kept\n");
  ASSERT_EQ(symlink(output.c_str(), link.c_str()), 0);
  struct Case {
    InputKind kind;
    std::optional<FatalCode> refusal;  // none: the input is read
  };
  const Case cases[] = {{InputKind::kSource, fatalOpenSourceFile},
                        {InputKind::kFormatFile, fatalOpenFormatFile},
                        {InputKind::kListFile, std::nullopt},
                        {InputKind::kIcodeFile, std::nullopt}};
  for (const Case& c : cases) {
    ResetRunState();
    platform::TextFile file;
    ASSERT_TRUE(CreateOutputFile(file, output.c_str(), OutputUse::kReadBack));
    file << "written\n";
    file.Close();
    if (!c.refusal) {
      CSourceBuffer buffer(link.c_str(), c.kind);
      EXPECT_EQ(std::string(buffer.chLine), "written");
    } else {
      EXPECT_EXIT(
          CSourceBuffer buffer(link.c_str(), c.kind),
          ::testing::ExitedWithCode(ExitStatusOf(*c.refusal)),
          "^" + output + " is the same file as " + link + "\n" + FatalPattern(*c.refusal) + "$");
    }
  }
}

}  // namespace
