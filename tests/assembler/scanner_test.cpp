/*
 * Checks the scanner through the ScanTest fixture. Each case writes a small file and compares the
 * scanned tokens, as Describe and ErrorNumbersIn show them, with an expected blank-separated
 * string. In that string each token is followed by the numbers of the errors printed while it was
 * scanned. Other tests call Next one token at a time, so they can check what the scanner leaves in
 * nLineNumber, nColumn and the reused token object between calls, and what the restricted reader
 * returns.
 */
#include "scanner.h"

#include <gtest/gtest.h>

#include <string>

#include "scan_trace.h"

namespace {

// One source text and every token that All yields for it, up to the first eof.
struct Case {
  const char* source;
  const char* tokens;
};

TEST_F(ScanTest, CommentsAndBlanks) {
  const Case cases[] = {
      {"a /* x /* y */ z */ b", "a b eol eol eof"},
      {"a /*/ b", "a b eol eol eof"},
      {"a /* /*/ */ b", "a b eol eol eof"},
      {"a /* x */* y */ b", "a b eol eol eof"},
      {"a /* x *// y", "a eol eol eof"},
      {"a / b", "a b eol eol eof"},
      {"a // b", "a eol eol eof"},
      {"a // b\nc", "a eol eol c eol eol eof"},
      {"a /* x\ny\n*/ b\nc", "a b eol eol c eol eol eof"},
      {"a /* *\n/ */ b", "a b eol eol eof"},
      {"a /* x", "a eof E3"},
      {"a /* x\n", "a eof E3"},
      {"a // x\x7f", "a eof E3"},
      {"a /\x7f", "a eof E3"},
      {"\t a \t\tb ", "a b eol eol eof"},
  };
  for (const Case& c : cases) EXPECT_EQ(All(c.source), c.tokens) << c.source;
}

// Only the first eof carries E3; later calls keep returning eof without printing the error again.
TEST_F(ScanTest, EndOfFileIsStickyAndReportedOnce) {
  Open("a /* open");
  EXPECT_EQ(Next(), "a");
  EXPECT_EQ(Next(), "eof E3");
  EXPECT_EQ(Next(), "eof");
  EXPECT_EQ(Next(), "eof");
}

// A token that is not a word, number, eol or eof shows as its kind number. Keywords match in any
// case and come back lower-cased, while orgx and a_1 stay plain words. After "a\x7f" the rest of
// the file is never read.
TEST_F(ScanTest, TokenStarts) {
  const Case cases[] = {
      {"a * b", "a err:* E1 b eol eol eof"},
      {"_x x_y", "err:_ E1 x x_y eol eol eof"},
      {"+5 -5", "6:+ #5 #-5 eol eol eof"},
      {"a|b", "a 8:| b eol eol eof"},
      {"#", "err:# E1 eol eol eof"},
      {". ; ' $ & ?", "err:. E1 err:; E1 err:' E1 err:$ E1 err:& E1 err:? E1 eol eol eof"},
      {"= , : ) ( % ] [ ! \"", "18:= 9:, 10:: 16:) 15:( 21:% 19:] 20:[ 22:! 11:\" eol eol eof"},
      {"a\x80\xff"
       "b",
       "a err:\x80 E1 err:\xff E1 b eol eol eof"},
      {"a\x01"
       "b",
       "a err:\x01 E1 b eol eol eof"},
      {"a\n\nb", "a eol eol eol eol b eol eol eof"},
      {"a\x7f"
       "b\nc",
       "a eof"},
      {"Include ORG Width Orgx a_1 CONST",
       "29:include 12:org 17:width orgx a_1 17:const eol eol eof"},
      {"end format default define ifdef else endif filler file ifndef",
       "13:end 14:format 23:default 24:define 25:ifdef 26:else 27:endif 30:filler 31:file "
       "32:ifndef eol eol eof"},
  };
  for (const Case& c : cases) EXPECT_EQ(All(c.source), c.tokens) << c.source;
}

TEST_F(ScanTest, EachLineEndGivesTwoEndOfLineTokens) {
  Open("a\nb");
  EXPECT_EQ(Next(), "a");
  EXPECT_EQ(Next(), "eol");
  EXPECT_EQ(nLineNumber, 1);
  EXPECT_EQ(Next(), "eol");
  EXPECT_EQ(nLineNumber, 2);
  EXPECT_EQ(Next(), "b");
}

// A restricted read takes one letter only, or a whole number with its sign. Empty input gives an
// error token with E1.
TEST_F(ScanTest, RestrictedTokens) {
  struct RestrictedCase {
    const char* source;
    const char* restricted;
    const char* next;
  };
  // A one-character word keeps the kind its token object had: 0 when fresh.
  const RestrictedCase cases[] = {
      {"x", "0:x", "eol"},      {"Xyz", "0:X", "yz"},   {"7", "#7", "eol"},
      {"-3", "#-3", "eol"},     {"  a1", "0:a", "#1"},  {"\"", "err:\" E1", "eol"},
      {"*", "err:* E1", "eol"}, {"", "err: E1", "eol"},
  };
  for (const RestrictedCase& c : cases) {
    Open(c.source);
    EXPECT_EQ(Next(true), c.restricted) << c.source;
    EXPECT_EQ(Next(), c.next) << c.source;
  }
}

TEST_F(ScanTest, SingleCharacterWordIsTakenAsTypedWithoutLookup) {
  Open("filler Org");
  EXPECT_EQ(Next(), "30:filler");
  // The token object reused from "filler" still holds kind 30, so "O" shows as 30:O. The rest of
  // the word, "rg", is then scanned as a plain word.
  EXPECT_EQ(Next(true), "30:O");
  EXPECT_EQ(token->length, 1);
  EXPECT_FALSE(token->singleChar);
  EXPECT_EQ(Next(), "rg");
}

TEST_F(ScanTest, ErrorColumnPointsBehindTheFaultyLiteral) {
  // 20 blanks, then 12g: 'g' stands at column 22, shown as 10.
  Open(std::string(20, ' ') + "12g\n");
  // The faulty line is echoed to stdout before its error line, so the capture holds both.
  testing::internal::CaptureStdout();
  scanner->GetToken();
  EXPECT_EQ(
      testing::internal::GetCapturedStdout(),
      std::string(20, ' ') + "12g\n" + "*** ERROR :File in.meta Line    1 Col 10 Invalid number\n");
}

// The column after each token, as the steps of the line input count it: a
// TAB moves to the next multiple of four, also where a run of blanks, a
// line comment or the step back behind a leading 0 passes over it.
TEST_F(ScanTest, ColumnsAfterEachToken) {
  // Each token of a source is paired with the nColumn it leaves. For example, "ab cd" leaves 2
  // after ab and 5 after cd, and the eol keeps 5.
  struct Case {
    const char* source;
    std::vector<std::pair<std::string, int>> tokens;
  };
  const Case cases[] = {
      {"ab cd", {{"ab", 2}, {"cd", 5}, {"eol", 5}}},
      {"  ab  cd   ef", {{"ab", 4}, {"cd", 8}, {"ef", 13}}},
      {"  \tab  /x", {{"ab", 7}, {"x", 11}}},
      {"a\t\tb", {{"a", 4}, {"b", 10}}},
      {"ab //c\t\nx", {{"ab", 2}, {"eol", 9}, {"eol", 0}, {"x", 1}}},
      {" 0x1F\t,", {{"#31", 8}, {"9:,", 10}}},
      {"0\tb", {{"#0", 8}, {"b", 10}}},  // the step back does not undo the TAB
      {"10\tb", {{"#10", 4}, {"b", 6}}},
      {"-7 \t x", {{"#-7", 2}, {"x", 7}}},
      {"0", {{"#0", 1}, {"eol", 1}}},
  };
  for (const Case& c : cases) {
    Open(c.source);
    for (const auto& [described, column] : c.tokens) {
      EXPECT_EQ(Next(), described) << c.source;
      EXPECT_EQ(nColumn, column) << c.source << " at " << described;
    }
  }
}

}  // namespace
