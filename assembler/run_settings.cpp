#include "run_settings.h"

#include <cstring>

#include "diagnostics.h"
#include "parser.h"
#include "preprocessor.h"
#include "run_files.h"
#include "tokens.h"

// Constructed before main, destroyed at process exit.
CListBuffer listBuffer;

// Each global below gets its start value from SetStartValues, before main
// and again from every ResetRunState.
int nLineNumber;
int nColumn;
const char* pCurrentFileName;
int nErrorCount;
int nWarningCount;

int bLogToFile;
char chLogFileName[256];
bool bNoWarnings;
int bReportErrors;
int nListLineLength;
EndHandler pEndHandler;

char chSourceFileName[256];
char chRomExtension[8];
char chFiller;
char chListFileName[256];
char chIcodeFileName[256];

int CharClass[128];
int HexDigitValue[128];

namespace {

void SetStartValues() {
  nLineNumber = 0;
  nColumn = 0;
  pCurrentFileName = nullptr;
  nErrorCount = 0;
  nWarningCount = 0;

  bLogToFile = 0;
  std::memset(chLogFileName, 0, sizeof chLogFileName);
  std::strcpy(chLogFileName, "bt.log");
  bNoWarnings = true;
  bReportErrors = 1;
  nListLineLength = 256;
  pEndHandler = nullptr;

  std::memset(chSourceFileName, 0, sizeof chSourceFileName);
  std::memset(chRomExtension, 0, sizeof chRomExtension);
  std::strcpy(chRomExtension, ".rom");
  chFiller = '\0';
  std::memset(chListFileName, 0, sizeof chListFileName);
  std::memset(chIcodeFileName, 0, sizeof chIcodeFileName);

  std::memset(CharClass, 0, sizeof CharClass);
  std::memset(HexDigitValue, 0, sizeof HexDigitValue);
}

// Only the globals of this file: runFiles, in another file, may not be
// constructed yet.
const bool started = (SetStartValues(), true);

}  // namespace

void ResetRunState() {
  listBuffer.Restart();
  SetStartValues();
  runFiles.Clear();
}
