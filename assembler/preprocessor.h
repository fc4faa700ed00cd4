// First phase: the source file becomes the list file. Conditional blocks are
// resolved, directives act, and every line with text is written as an
// instruction line, a label line or a text line.
#pragma once

#include <cstdint>

#include "diagnostics.h"
#include "scanner.h"
#include "text_output.h"

extern char chListFileName[256];

class CPreProcessor {
 public:
  // Opens the source file, forms chListFileName, creates the list file and
  // prints the line naming it.
  explicit CPreProcessor(const char* sourceFileName);
  virtual ~CPreProcessor();
  CPreProcessor(const CPreProcessor&) = delete;
  CPreProcessor& operator=(const CPreProcessor&) = delete;

  void AddDefine(const char* name);
  void Process();
  bool IsDefined(const char* name) const;
  // Process has written the whole list file: its instruction lines hold
  // only tokens that scan again without a diagnostic.
  bool WroteListFile() const { return listWritten; }

 private:
  void NextToken();
  void NextRestrictedToken();
  bool ExpectNext(int expectedKind, ErrorNumber errorNumber);
  void AppendBlank(int position);
  void ConditionalBlock(int& ifCount, bool isIfdef, int& endifCount);
  void DefineDirective();
  void FillerDirective();
  void FileDirective();
  void WriteCodeLine(int32_t address);
  void WriteLabelLine(char mark);
  void WriteTextLine();

  // Helpers: append a token's text (and the blank behind it) to chLine,
  // end the current line, write a list line, store a flag.
  void Append(const char* text, int length, bool blank);
  void EndLine();
  void WriteOut(const char* head, int headLength);
  bool StoreDefine(const char* name);
  // Input that would not fit a fixed buffer: the run ends and leaves no
  // list file behind.
  [[noreturn]] void RefuseLine();
  [[noreturn]] void Refuse(FatalCode code);

  static constexpr int kLineSize = 273;  // a list line's text, or its formatted line with '\n'
  static constexpr int kMaxDefines = 128;

  platform::TextOutput list;
  int32_t location = 0;
  int32_t lineLength = 0;
  char chLine[kLineSize];
  char chOut[kLineSize];
  char chDefines[kMaxDefines][256];
  int32_t defineCount = 0;
  CTextScanner* scanner = nullptr;
  CToken* token = nullptr;
  int kind = 0;
  bool inOrg = false;
  bool addressable = true;
  bool isLabelLine = false;
  bool listWritten = false;
};
