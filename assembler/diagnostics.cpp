/*
 * Turns error numbers and fatal codes into text and sends every output line through listBuffer,
 * either to standard output or to a log file created at its first line. SyntaxError shows the
 * pending input line before the error, writes the error and counts it. FatalError writes to
 * standard error and hands over to EndProgram, which discards the pending final outputs before
 * calling the end handler or exiting.
 */
#include "diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pending_outputs.h"
#include "run_files.h"

// Indexed directly by ErrorNumber, so these texts must stay in the enum's order; ErrorText catches
// numbers out of range.
const char* const ErrorTable[kErrorNumbers] = {
    "No error",
    "Unrecognizable input",
    "Too many syntax errors",
    "Unexpected end of file",
    "Invalid number",
    "Too many digits",
    "Integer literal out of range",
    "Invalid expression",
    "Invalid assignment statement",
    "Missing command",
    "Invalid statement",
    "Unexpected token",
    "Missing ORG:",
    "Missing END",
    "Wrong number of actual parameters",
    "Invalid VAR parameter",
    "Missing variable",
    "Invalid Format parameter",
    "Missing :  ",
    "Too many consecutive goto instructions ",
    "Redefined Command",
    "Redefined Label",
    "Redefined Constant",
    "Redefined Parameter",
    "Redefined Field",
    "Incorrect Field Offset",
    "Unrecognizable command",
    "Missing parameter",
    "Missing Ifdef/Ifndef",
    "Missing endif",
    "Unrecognizable label or constant",
    "Incorrect  iCode file",
    "Incorrect  List file",
    "Too many conditional compiler flags",
    "The size of file exceeds the maximum size ",
    "Unimplemented feature",
    "Line longer than 255 characters",
};

// Code c reads entry -c - 1: fatalCreateIcodeFile, -6, reads entry 5, "Failed to create
// intermediate code file".
const char* const FatalTable[kFatalCodes] = {
    "Invalid command line arguments",
    "Failed to open source file or this file is opened by other editor",
    "Failed to open format file or this file is opened by other editor",
    "Failed to create list file",
    "Failed to open list file or this file is opened by other editor",
    "Failed to create intermediate code file",
    "Unexpected System Error",
    "Invaild Constant table",
    "Invalid Command table",
    "Failed to create log file",
    "Failed to create header file",
    "Failed to create dat file",
    "Failed to create bin file",
    "Too many syntax errors",
};

namespace {

constexpr int kMaxErrors = 50;

const char* ErrorText(int number) {
  if (number < 0 || number >= kErrorNumbers) return "Unknown error";
  return ErrorTable[number];
}

// Does no range check of its own; FatalError brings the code into range first.
const char* FatalText(int code) { return FatalTable[-code - 1]; }

}  // namespace

CListBuffer::CListBuffer() {
  chLine[0] = '\0';
  chPending[0] = '\0';
}

// Runs at process exit. A log that cannot be completely written must not
// pass for a finished run.
CListBuffer::~CListBuffer() {
  if (!log.IsOpen()) return;
  log.Close();
  if (log.fail()) {
    std::fprintf(stderr, "*** Fatal Translator error: %s\n", FatalText(fatalCreateLogFile));
    std::fflush(stderr);
    // std::_Exit ends the process without running the exit handlers again, which std::exit must
    // not do from a destructor that runs during exit.
    std::_Exit(fatalCreateLogFile);
  }
}

void CListBuffer::Restart() {
  chLine[0] = '\0';
  chPending[0] = '\0';
  if (log.IsOpen()) log.Close();
}

void CListBuffer::WriteLine() { Emit(chLine); }

void CListBuffer::WriteText(const char* text) {
  // Skipped when text is chLine itself, since snprintf from a buffer into that same buffer is
  // undefined.
  if (text != chLine) {
    std::snprintf(chLine, sizeof chLine, "%s", text != nullptr ? text : "");
  }
  WriteLine();
}

void CListBuffer::FlushPendingLine() { Emit(chPending); }

bool CListBuffer::CloseLog() {
  if (!log.IsOpen()) return true;
  log.Close();
  return !log.fail();
}

void CListBuffer::OpenLog() {
  if (!bLogToFile || log.IsOpen()) return;
  // No later output may be written over the log either.
  if (!CreateOutputFile(log, chLogFileName, OutputUse::kLog)) {
    if (log.IsOpen()) log.Close();
    FatalError(fatalCreateLogFile);
  }
}

// One output line: the text cut after nListLineLength characters, to the log
// file in log mode, else to standard output (flushed, so that it keeps its
// place among the direct prints); the text is emptied afterwards.
void CListBuffer::Emit(char* text) {
  // A negative or too large length leaves the text uncut; a length of 80 puts the terminator at
  // index 80 and keeps 80 characters.
  if (nListLineLength >= 0 && nListLineLength < static_cast<int>(sizeof chLine))
    text[nListLineLength] = '\0';
  if (bLogToFile) {
    OpenLog();
    log << text << '\n';
  } else {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  text[0] = '\0';
}

void SyntaxError(int number, const char* text) {
  if (bReportErrors) {
    // The pending input line appears once, just before its first error, because the flush empties
    // it.
    if (listBuffer.chPending[0] != '\0') listBuffer.FlushPendingLine();
    const char* file = pCurrentFileName != nullptr ? pCurrentFileName : "";
    if (text == nullptr) {
      // Columns below 12 print as 0, so the printed column never goes negative.
      const int column = nColumn >= 12 ? nColumn - 12 : 0;
      std::snprintf(listBuffer.chLine, sizeof listBuffer.chLine,
                    "*** ERROR :File %s Line %4d Col %2d %s", file, nLineNumber, column,
                    ErrorText(number));
    } else {
      std::snprintf(listBuffer.chLine, sizeof listBuffer.chLine,
                    "*** ERROR :File %s Line %4d  %s  '%s'", file, nLineNumber, ErrorText(number),
                    text);
    }
    listBuffer.WriteLine();
  }
  ++nErrorCount;
  // With a limit of 50, the 51st error writes the abort line and ends the run with
  // fatalTooManyErrors, even when reporting is off.
  if (nErrorCount > kMaxErrors) {
    listBuffer.WriteText("Too many syntax errors.  Translation aborted.");
    FatalError(fatalTooManyErrors);
  }
}

void FatalError(int code) {
  // A code without a message of its own is reported as a system error.
  if (code > -1 || code < -kFatalCodes) code = fatalSystemError;
  std::fprintf(stderr, "*** Fatal Translator error: %s\n", FatalText(code));
  std::fflush(stderr);
  EndProgram(code);
}

void EndProgram(int code) {
  // A run that ends here commits nothing: the final outputs stay as they were.
  platform::DiscardPendingOutputs();
  // If the handler did return, std::exit would still end the process.
  if (pEndHandler != nullptr) pEndHandler(code);
  std::exit(code);
}
