#include "source_buffer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "diagnostics.h"
#include "run_files.h"

namespace {

// A bound no line of a file in memory reaches: the line is read whole.
constexpr size_t kWholeLine = SIZE_MAX / 4;

FatalCode ReadErrorCode(InputKind kind) {
  switch (kind) {
    case InputKind::kFormatFile:
      return fatalOpenFormatFile;
    case InputKind::kListFile:
      return fatalOpenListFile;
    case InputKind::kIcodeFile:
      return fatalSystemError;
    case InputKind::kSource:
      break;
  }
  return fatalOpenSourceFile;
}

// The longest line a buffer of the kind reads whole.
size_t MaxLineLength(InputKind kind) {
  switch (kind) {
    case InputKind::kListFile:
      return kMaxListLineLength;
    case InputKind::kIcodeFile:
      return kWholeLine;
    case InputKind::kSource:
    case InputKind::kFormatFile:
      break;
  }
  return kMaxSourceLineLength;
}

// The current line once the file is exhausted. Only read, never written.
char endOfFileLine[] = {EndOfFileChar, '\0'};
// The current line before the first one is loaded.
char noLine[] = {'\0'};

}  // namespace

CTextInBuffer::CTextInBuffer(const char* name, FatalCode errorCode, FatalCode readErrorCode)
    : fileName(nullptr), chLine(noLine), cursor(noLine), eolDelivered(false) {
  // For reading only: the file must exist, is never created, and a file
  // that cannot be written (read-only, a pipe) is read all the same. The
  // name is copied only once the file is read: a run that ends here leaves
  // nothing allocated behind.
  const platform::LineReader::Status status = file.Load(name);
  if (status == platform::LineReader::kCannotOpen) {
    if (errorCode != fatalOpenSourceFile) FatalError(errorCode);
    std::fprintf(stderr,
                 "*** Fatal Translator error:can not find file or this file is opened by other "
                 "editor :  %s\n",
                 name);
    std::fflush(stderr);
    EndProgram(fatalOpenSourceFile);
  }
  if (status == platform::LineReader::kReadError) FatalError(readErrorCode);
  const size_t size = std::strlen(name) + 1;
  fileName = new char[size];
  std::memcpy(fileName, name, size);
  nLineNumber = 0;
}

CTextInBuffer::~CTextInBuffer() { delete[] fileName; }

void CTextInBuffer::ReportLongLine() {
  longLine = false;
  SyntaxError(errLineTooLong, nullptr);
}

CSourceBuffer::CSourceBuffer(const char* name, InputKind kind)
    : CTextInBuffer(name, fatalOpenSourceFile, ReadErrorCode(kind)),
      maxLength(MaxLineLength(kind)),
      passOverRest(kind == InputKind::kSource || kind == InputKind::kFormatFile) {
  if (kind == InputKind::kListFile || kind == InputKind::kIcodeFile) {
    RecordReadBack(file.Identity(), name);
  } else if (!CheckInputFile(file.Identity(), name)) {
    FatalError(ReadErrorCode(kind));
  }
  static_assert(platform::LineReader::kPadding >= 16, "short tokens are copied as 16 bytes");
  padded = true;
  ReadLine();
}

CSourceBuffer::~CSourceBuffer() = default;

// Loads the next line. A line of the user's files longer than the bound is
// cut there, reported at its end, and the rest of it is passed over when the
// next line is loaded: it never becomes a line of its own. A longer line of
// the run's own files arrives in pieces, each piece a line of its own.
char CSourceBuffer::ReadLine() {
  if (lastLineCut && passOverRest) {
    file.NextLine(kWholeLine);  // up to and with its line end
    lastLineCut = false;
  }
  // Once a line has reached the end of the file, only the end-of-file line
  // remains.
  if (file.AtEnd()) {
    // Nothing points into the file's buffer any more: the next file read
    // takes it, and touches no fresh memory.
    file.Release();
    chLine = endOfFileLine;
    cursor = endOfFileLine;
    longLine = false;
  } else {
    ++nLineNumber;
    const platform::LineReader::Line line = file.NextLine(maxLength);
    const bool cut = line.end == platform::LineReader::kPiece;
    wholeLine = !lastLineCut && !cut;
    lastLineCut = cut;
    longLine = cut && passOverRest;
    chLine = line.text;
    cursor = chLine;
    // A short line is copied as one block of the padding's size: the input
    // buffer holds that many bytes behind any line. A long one is cut to
    // the pending line's room.
    if (line.length < platform::LineReader::kPadding) {
      std::memcpy(listBuffer.chPending, line.text, platform::LineReader::kPadding);
    } else {
      const size_t room = sizeof listBuffer.chPending - 1;
      const size_t copied = line.length < room ? line.length : room;
      std::memcpy(listBuffer.chPending, line.text, copied);
      listBuffer.chPending[copied] = '\0';
    }
  }
  nColumn = 0;
  return *cursor;
}
