#include "source_buffer.h"

#include <cstdio>
#include <cstring>
#include <functional>

#include "diagnostics.h"
#include "run_files.h"

namespace {

constexpr int kMaxLineLength = 255;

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

}  // namespace

CTextInBuffer::CTextInBuffer(const char* name, FatalCode errorCode)
    : fileName(nullptr), eolDelivered(false) {
  chLine[0] = '\0';
  cursor = chLine;
  // For reading only: the file must exist, is never created, and a file
  // that cannot be written (read-only, a pipe) is read all the same. The
  // name is copied only once the file is open: a run that ends here leaves
  // nothing allocated behind.
  file.open(name, std::ios::in);
  if (!file.is_open()) {
    if (errorCode != fatalOpenSourceFile) FatalError(errorCode);
    std::fprintf(stderr,
                 "*** Fatal Translator error:can not find file or this file is opened by other "
                 "editor :  %s\n",
                 name);
    std::fflush(stderr);
    EndProgram(fatalOpenSourceFile);
  }
  const size_t size = std::strlen(name) + 1;
  fileName = new char[size];
  std::memcpy(fileName, name, size);
  nLineNumber = 0;
}

CTextInBuffer::~CTextInBuffer() {
  file.close();
  delete[] fileName;
}

// Undoes one step inside the current line; at the start of a line, or on the
// end-of-file line, there is nothing to step back to.
char CTextInBuffer::PutBack() {
  const std::less<const char*> before;
  if (before(chLine, cursor) && before(cursor, chLine + sizeof chLine)) {
    --nColumn;
    --cursor;
  }
  return *cursor;
}

CSourceBuffer::CSourceBuffer(const char* name, InputKind kind)
    : CTextInBuffer(name, fatalOpenSourceFile), readErrorCode(ReadErrorCode(kind)) {
  if (kind == InputKind::kListFile || kind == InputKind::kIcodeFile) {
    RecordReadBack(file, name);
  } else if (!CheckInputFile(file, name)) {
    FatalError(readErrorCode);
  }
  ReadLine();
}

CSourceBuffer::~CSourceBuffer() = default;

// Loads the next line of at most 255 characters. A longer line is handed out
// in pieces of 255 characters, each piece a line of its own.
char CSourceBuffer::ReadLine() {
  // Once a read has reached the end of the file (or failed), only the
  // end-of-file line remains.
  if (!file.good()) {
    cursor = endOfFileLine;
  } else {
    ++nLineNumber;
    // Straight from the stream buffer: a stream get() per character costs
    // more than the rest of the scanning. The end of the file sets the
    // stream's state as get() and peek() would.
    using traits = std::char_traits<char>;
    std::streambuf& source = *file.rdbuf();
    int length = 0;
    for (;;) {
      const int c = source.sbumpc();
      if (c == traits::eof()) {
        if (file.read_failed()) FatalError(readErrorCode);
        file.setstate(std::ios::eofbit | std::ios::failbit);
        break;
      }
      if (c == '\n') break;
      chLine[length++] = static_cast<char>(c);
      if (length == kMaxLineLength) {
        // The line end right behind a full piece belongs to it.
        const int behind = source.sgetc();
        if (behind == '\n')
          source.sbumpc();
        else if (behind == traits::eof() && file.read_failed())
          FatalError(readErrorCode);
        else if (behind == traits::eof())
          file.setstate(std::ios::eofbit);
        break;
      }
    }
    chLine[length] = '\0';
    cursor = chLine;
    std::memcpy(listBuffer.chPending, chLine, static_cast<size_t>(length) + 1);
  }
  nColumn = 0;
  return *cursor;
}
