#include "run_settings.h"

#include <cstring>

#include "diagnostics.h"
#include "parser.h"
#include "preprocessor.h"
#include "run_files.h"
#include "tokens.h"

// Constructed before main, destroyed at process exit.
CListBuffer listBuffer;

int nLineNumber = 0;
int nColumn = 0;
const char* pCurrentFileName = nullptr;
int nErrorCount = 0;
int nWarningCount = 0;

int bLogToFile = 0;
char chLogFileName[256] = "bt.log";
bool bNoWarnings = true;
int bReportErrors = 1;
int nListLineLength = 256;
EndHandler pEndHandler = nullptr;

char chSourceFileName[256];
char chRomExtension[8] = ".rom";
char chFiller = '\0';
char chListFileName[256];
char chIcodeFileName[256];

int CharClass[128];
int HexDigitValue[128];

// The values of the definitions above.
void ResetRunState() {
  listBuffer.Restart();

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

  runFiles.Clear();
}
