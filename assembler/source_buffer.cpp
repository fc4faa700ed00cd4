#include "source_buffer.h"

#include <cstdio>
#include <cstring>

#include "diagnostics.h"
#include "run_files.h"

namespace {

constexpr size_t kMaxLineLength = 255;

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

// Undoes one step inside the current line; at the start of a line, or on the
// end-of-file line, there is nothing to step back to.
char CTextInBuffer::PutBack() {
  if (cursor != endOfFileLine && cursor > chLine) {
    --nColumn;
    --cursor;
  }
  return *cursor;
}

CSourceBuffer::CSourceBuffer(const char* name, InputKind kind)
    : CTextInBuffer(name, fatalOpenSourceFile, ReadErrorCode(kind)) {
  if (kind == InputKind::kListFile || kind == InputKind::kIcodeFile) {
    RecordReadBack(file.identity(), name);
  } else if (!CheckInputFile(file.identity(), name)) {
    FatalError(ReadErrorCode(kind));
  }
  static_assert(platform::LineReader::kPadding >= 16, "short tokens are copied as 16 bytes");
  padded = true;
  ReadLine();
}

CSourceBuffer::~CSourceBuffer() = default;

// Loads the next line of at most 255 characters. A longer line is handed out
// in pieces of 255 characters, each piece a line of its own.
char CSourceBuffer::ReadLine() {
  // Once a line has reached the end of the file, only the end-of-file line
  // remains.
  if (file.AtEnd()) {
    // Nothing points into the file's buffer any more: the next file read
    // takes it, and touches no fresh memory.
    file.Release();
    chLine = endOfFileLine;
    cursor = endOfFileLine;
  } else {
    ++nLineNumber;
    const platform::LineReader::Line line = file.NextLine(kMaxLineLength);
    wholeLine = !lastLineCut && line.end != platform::LineReader::kPiece;
    lastLineCut = line.end == platform::LineReader::kPiece;
    chLine = line.text;
    cursor = chLine;
    // A short line is copied as one block of the padding's size: the input
    // buffer holds that many bytes behind any line.
    if (line.length < platform::LineReader::kPadding)
      std::memcpy(listBuffer.chPending, line.text, platform::LineReader::kPadding);
    else
      std::memcpy(listBuffer.chPending, line.text, line.length + 1);
  }
  nColumn = 0;
  return *cursor;
}
