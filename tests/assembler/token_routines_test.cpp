#include "token_routines.h"

#include <gtest/gtest.h>

#include <string>

#include "scan_trace.h"

namespace {

class TokenRoutinesTest : public ScanTest {
 protected:
  void Start(const std::string& bytes) {
    Open(bytes);
    kind = tkNone;
    current = nullptr;
  }
  void Next() { token_routines::NextToken(scanner, current, kind); }
  // The current token as the scan traces describe it.
  std::string Current() const { return Describe(*current); }

  CToken* current = nullptr;
  int kind = tkNone;
};

TEST_F(TokenRoutinesTest, NextTokenKeepsTheTokenAndItsKind) {
  Start("mov 0x10\n");
  Next();
  EXPECT_EQ(kind, tkWord);
  EXPECT_EQ(Current(), "mov");
  Next();
  EXPECT_EQ(kind, tkNumber);
  EXPECT_EQ(current->value, 0x10);
}

struct ExpectCase {
  const char* name;
  const char* bytes;
  int expectedKind;
  bool holds;
  const char* errors;     // the error numbers reported by the call
  const char* afterward;  // the token that the next NextToken gives
};

class ExpectNextTest : public TokenRoutinesTest,
                       public ::testing::WithParamInterface<ExpectCase> {};

// The token is consumed whether or not it has the kind asked for, and only a
// miss reports the error given.
TEST_P(ExpectNextTest, ConsumesTheTokenAndReportsAMiss) {
  const ExpectCase& c = GetParam();
  Start(c.bytes);
  testing::internal::CaptureStdout();
  const bool held =
      token_routines::ExpectNext(scanner, current, kind, c.expectedKind, errInvalidStatement);
  EXPECT_EQ(ErrorNumbersIn(testing::internal::GetCapturedStdout()), c.errors);
  EXPECT_EQ(held, c.holds);
  Next();
  EXPECT_EQ(Current(), c.afterward);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ExpectNextTest,
    ::testing::Values(ExpectCase{"WordFound", "name 5\n", tkWord, true, "", "#5"},
                      ExpectCase{"NumberMissed", "name 5\n", tkNumber, false, " E10", "#5"},
                      ExpectCase{"LineEndFound", "\nx\n", tkEndOfLine, true, "", "eol"},
                      ExpectCase{"EndOfFileMissed", "/* open", tkWord, false, " E3 E10", "eof"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TokenRoutinesTest, SkipEndOfLinesStopsAtTheFirstOtherToken) {
  Start("\n\nnext\n");
  Next();
  token_routines::SkipEndOfLines(scanner, current, kind);
  EXPECT_EQ(Current(), "next");
  // Standing on another token already, it reads nothing.
  token_routines::SkipEndOfLines(scanner, current, kind);
  EXPECT_EQ(Current(), "next");
}

struct SkipCase {
  const char* name;
  const char* bytes;
  int tokensBefore;       // NextToken calls before the skip
  const char* stop;       // the current token after the skip
  const char* afterward;  // the token that the next NextToken gives
};

class SkipToEndOfLineTest : public TokenRoutinesTest,
                            public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipToEndOfLineTest, StopsAtTheLineEndOrTheFileEnd) {
  const SkipCase& c = GetParam();
  Start(c.bytes);
  for (int i = 0; i < c.tokensBefore; ++i) Next();
  token_routines::SkipToEndOfLine(scanner, current, kind);
  EXPECT_EQ(Current(), c.stop);
  Next();
  EXPECT_EQ(Current(), c.afterward);
}

INSTANTIATE_TEST_SUITE_P(Lines, SkipToEndOfLineTest,
                         ::testing::Values(
                             // From inside a line to its first line end token; the second follows.
                             SkipCase{"RestOfLine", "a b c\nd\n", 1, "eol", "eol"},
                             // Standing on the line end, the next line is not swallowed.
                             SkipCase{"OnTheLineEnd", "a\nd\n", 2, "eol", "eol"},
                             // A file that ends inside the line: the end of the file stops it.
                             SkipCase{"FileEndsInTheLine", "a b /* open", 1, "eof", "eof"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
