#include "text_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "text_output.h"

namespace platform {

TextFileBuf::TextFileBuf() { setp(put_area_, put_area_ + kBufferSize); }

TextFileBuf::~TextFileBuf() { Close(); }

TextFileBuf* TextFileBuf::Adopt(int descriptor) {
  if (descriptor < 0) return nullptr;
  if (file_ != nullptr) {
    ::close(descriptor);
    return nullptr;
  }
  // fdopen never empties the file, whatever its mode says.
  file_ = fdopen(descriptor, "wb");
  if (file_ == nullptr) {
    ::close(descriptor);
    return nullptr;
  }
  write_failed_ = false;
  setp(put_area_, put_area_ + kBufferSize);
  return this;
}

TextFileBuf* TextFileBuf::Close() {
  if (file_ == nullptr) return nullptr;
  bool ok = FlushOutput();
  if (std::fclose(file_) != 0) ok = false;
  file_ = nullptr;
  return ok && !write_failed_ ? this : nullptr;
}

// Writes the put area out, each '\n' as CR LF, through raw_ in chunks of
// half its size (a chunk of line ends fills it).
bool TextFileBuf::FlushOutput() {
  if (pbase() == pptr()) return !write_failed_;
  if (file_ == nullptr) return false;
  for (const char* p = pbase(); p < pptr();) {
    const char* chunk_end = p + std::min<ptrdiff_t>(pptr() - p, kBufferSize / 2);
    size_t used = 0;
    while (p < chunk_end) {
      // The characters up to the next line end go over as they are.
      const void* lf = std::memchr(p, '\n', static_cast<size_t>(chunk_end - p));
      const char* run_end = lf != nullptr ? static_cast<const char*>(lf) : chunk_end;
      std::memcpy(raw_ + used, p, static_cast<size_t>(run_end - p));
      used += static_cast<size_t>(run_end - p);
      p = run_end;
      if (p < chunk_end) {
        std::memcpy(raw_ + used, kLineEnd, kLineEndSize);
        used += kLineEndSize;
        ++p;
      }
    }
    if (!write_failed_ && std::fwrite(raw_, 1, used, file_) != used) write_failed_ = true;
  }
  setp(put_area_, put_area_ + kBufferSize);
  return !write_failed_;
}

TextFileBuf::int_type TextFileBuf::overflow(int_type ch) {
  if (file_ == nullptr) return traits_type::eof();
  if (!FlushOutput()) return traits_type::eof();
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
  }
  return traits_type::not_eof(ch);
}

TextFile::TextFile() : std::ostream(nullptr) { rdbuf(&buf_); }

void TextFile::Adopt(int descriptor) {
  if (buf_.Adopt(descriptor) == nullptr)
    setstate(std::ios::failbit);
  else
    clear();
}

void TextFile::Close() {
  if (buf_.Close() == nullptr) setstate(std::ios::failbit);
}

}  // namespace platform
