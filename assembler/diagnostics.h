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
  // Closes the log, when open: false when it could not be completely written.
  bool CloseLog();
  // Back to the state of construction: both lines empty, the log closed.
  void Restart();

  char chLine[273];     // callers format the next output line into it
  char chPending[275];  // the input line read last, shown before its first error

 private:
  void Emit(char* text);
  platform::TextFile log;
};

// The globals below (listBuffer, the position and counters, the settings,
// the end handler) are defined in run_settings.cpp, beside ResetRunState.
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

// The numbers of the syntax errors: each is the index of its text in
// ErrorTable, and the names follow the texts.
enum ErrorNumber : int {
  errNone = 0,
  errUnrecognizableInput = 1,
  errTooManySyntaxErrors = 2,
  errUnexpectedEndOfFile = 3,
  errInvalidNumber = 4,
  errTooManyDigits = 5,
  errIntegerOutOfRange = 6,
  errInvalidExpression = 7,
  errInvalidAssignment = 8,
  errMissingCommand = 9,
  errInvalidStatement = 10,
  errUnexpectedToken = 11,
  errMissingOrg = 12,
  errMissingEnd = 13,
  errWrongParameterCount = 14,
  errInvalidVarParameter = 15,
  errMissingVariable = 16,
  errInvalidFormatParameter = 17,
  errMissingColon = 18,
  errTooManyConsecutiveGotos = 19,
  errRedefinedCommand = 20,
  errRedefinedLabel = 21,
  errRedefinedConstant = 22,
  errRedefinedParameter = 23,
  errRedefinedField = 24,
  errIncorrectFieldOffset = 25,
  errUnrecognizableCommand = 26,
  errMissingParameter = 27,
  errMissingIfdef = 28,
  errMissingEndif = 29,
  errUnrecognizableLabelOrConstant = 30,
  errIncorrectIcodeFile = 31,
  errIncorrectListFile = 32,
  errTooManyConditionalFlags = 33,
  errFileSizeExceeded = 34,
  errUnimplementedFeature = 35,
  errLineTooLong = 36,
};
constexpr int kErrorNumbers = 37;

// The fatal codes, each the exit status of the run it ends: FatalTable
// holds the text of code c at index -c - 1, and the names follow the texts.
enum FatalCode : int {
  fatalInvalidArguments = -1,
  fatalOpenSourceFile = -2,
  fatalOpenFormatFile = -3,
  fatalCreateListFile = -4,
  fatalOpenListFile = -5,
  fatalCreateIcodeFile = -6,
  fatalSystemError = -7,
  fatalConstantTable = -8,
  fatalCommandTable = -9,
  fatalCreateLogFile = -10,
  fatalCreateHeaderFile = -11,
  fatalCreateDatFile = -12,
  fatalCreateBinFile = -13,
  fatalTooManyErrors = -14,
};
constexpr int kFatalCodes = 14;

extern const char* const ErrorTable[kErrorNumbers];
extern const char* const FatalTable[kFatalCodes];

// Writes one numbered error line (with the column when text is null, else
// quoting text), counts it, and ends the run at the 51st.
void SyntaxError(int number, const char* text);

// Writes the fatal message to standard error and ends the program with code.
[[noreturn]] void FatalError(int code);

// Ends the program with code, after removing the temporary files of the
// final outputs: through the end handler when one is set (it must not
// return), else by std::exit. Only a caller that runs the whole
// assembler inside a longer-lived process, such as the fuzz target, sets a
// handler, which hands control back to it.
using EndHandler = void (*)(int code);
extern EndHandler pEndHandler;
[[noreturn]] void EndProgram(int code);
