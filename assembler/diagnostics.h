// Reporting layer of the assembler: the output buffer through which every
// progress, error and statistics line goes, the diagnostic position, the
// numbered syntax errors and the fatal errors.
#pragma once

#include "text_file.h"

class CTextOutBuffer {
 public:
  virtual void WriteLine() = 0;
};

class CListBuffer : public CTextOutBuffer {
 public:
  CListBuffer();
  // Writes chLine as one line (cut after nListLineLength characters) to
  // standard output, or to the log file in log mode, and empties it.
  void WriteLine() override;
  virtual ~CListBuffer();
  CListBuffer(const CListBuffer&) = delete;
  CListBuffer& operator=(const CListBuffer&) = delete;

  // Copies text into chLine (bounded by its size) and writes it.
  void WriteText(const char* text);
  // Writes chPending as one line like WriteLine, then empties it.
  void FlushPendingLine();
  // In log mode, creates the log file once; fatal -10 when it cannot.
  void OpenLog();

  char chLine[273];     // callers format the next output line into it
  char chPending[275];  // the input line read last, shown before its first error

 private:
  void Emit(char* text);
  platform::TextFile log;
};

extern CListBuffer listBuffer;

// Diagnostic position and counters.
extern int nLineNumber;
extern int nColumn;
extern const char* pCurrentFileName;
extern int nErrorCount;
extern int nWarningCount;

// Diagnostic and log settings of the command line.
extern int bLogToFile;
extern char chLogFileName[256];
extern bool bNoWarnings;
extern int bReportErrors;
extern int nListLineLength;

extern const char* const ErrorTable[36];
extern const char* const FatalTable[14];

// Writes one numbered error line (with the column when text is null, else
// quoting text), counts it, and ends the run at the 51st.
void SyntaxError(int number, const char* text);

// Writes the fatal message to standard error and ends the program with code.
[[noreturn]] void FatalError(int code);

// Ends the program with code: through the end handler when one is set (it
// must not return), else by std::exit. Only a caller that runs the whole
// assembler inside a longer-lived process, such as the fuzz target, sets a
// handler, which hands control back to it.
using EndHandler = void (*)(int code);
extern EndHandler pEndHandler;
[[noreturn]] void EndProgram(int code);
