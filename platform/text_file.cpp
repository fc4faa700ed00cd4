#include "text_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace platform {

TextFileBuf::TextFileBuf() { setp(put_area_, put_area_ + kBufferSize); }

TextFileBuf::~TextFileBuf() { close(); }

TextFileBuf* TextFileBuf::open(const char* path, std::ios::openmode mode) {
  if (file_ != nullptr) return nullptr;
  const std::ios::openmode m = mode & ~(std::ios::binary | std::ios::ate);
  const char* how = nullptr;
  if (m == std::ios::in)
    how = "rb";
  else if (m == std::ios::out || m == (std::ios::out | std::ios::trunc))
    how = "wb";
  else if (m == (std::ios::in | std::ios::out))
    how = "r+b";
  else if (m == (std::ios::in | std::ios::out | std::ios::trunc))
    how = "w+b";
  else if (m == (std::ios::out | std::ios::app) || m == std::ios::app)
    how = "ab";
  if (how == nullptr) return nullptr;
  return start(std::fopen(path, how));
}

TextFileBuf* TextFileBuf::adopt(int descriptor) {
  if (descriptor < 0) return nullptr;
  if (file_ != nullptr) {
    ::close(descriptor);
    return nullptr;
  }
  // fdopen never empties the file, whatever its mode says.
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) ::close(descriptor);
  return start(file);
}

TextFileBuf* TextFileBuf::start(std::FILE* file) {
  file_ = file;
  if (file_ == nullptr) return nullptr;
  write_failed_ = false;
  read_failed_ = false;
  after_seek_ = false;
  setg(get_area_, get_area_, get_area_);
  setp(put_area_, put_area_ + kBufferSize);
  return this;
}

int TextFileBuf::descriptor() const { return file_ != nullptr ? fileno(file_) : -1; }

TextFileBuf* TextFileBuf::close() {
  if (file_ == nullptr) return nullptr;
  bool ok = flush_output();
  if (std::fclose(file_) != 0) ok = false;
  file_ = nullptr;
  setg(get_area_, get_area_, get_area_);
  return ok && !write_failed_ ? this : nullptr;
}

// Fills the get area, turning each CR LF pair on disk into one '\n'.
TextFileBuf::int_type TextFileBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (file_ == nullptr) return traits_type::eof();
  if (!flush_output()) return traits_type::eof();
  const size_t got = std::fread(raw_, 1, after_seek_ ? kReadAfterSeek : kBufferSize, file_);
  after_seek_ = false;
  // A failed read ends the reading as the end of the file does; the reader
  // tells the two apart by read_failed().
  if (std::ferror(file_)) read_failed_ = true;
  if (got == 0 || read_failed_) return traits_type::eof();
  size_t out = 0;
  for (size_t i = 0; i < got; ++i) {
    // The characters up to the next CR go over as they are.
    const void* cr = std::memchr(raw_ + i, '\r', got - i);
    const size_t run = cr != nullptr ? static_cast<const char*>(cr) - (raw_ + i) : got - i;
    std::memcpy(get_area_ + out, raw_ + i, run);
    out += run;
    i += run;
    if (i == got) break;
    char c = raw_[i];
    int next;
    if (i + 1 < got) {
      next = static_cast<unsigned char>(raw_[i + 1]);
    } else {
      next = std::fgetc(file_);
      if (next != EOF && next != '\n') std::ungetc(next, file_);
    }
    if (next == '\n') {
      c = '\n';
      if (i + 1 < got) ++i;
    }
    get_area_[out++] = c;
  }
  setg(get_area_, get_area_, get_area_ + out);
  return traits_type::to_int_type(*gptr());
}

// Writes the put area out, each '\n' as CR LF, through raw_ in chunks of
// half its size (a chunk of line ends fills it).
bool TextFileBuf::flush_output() {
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
        raw_[used++] = '\r';
        raw_[used++] = '\n';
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
  // Drop any read-ahead: the file position must be where the caller is.
  if (gptr() < egptr()) {
    std::fseek(file_, -static_cast<long>(egptr() - gptr()), SEEK_CUR);
    setg(get_area_, get_area_, get_area_);
  }
  if (!flush_output()) return traits_type::eof();
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
  }
  return traits_type::not_eof(ch);
}

int TextFileBuf::sync() {
  if (file_ == nullptr) return -1;
  if (!flush_output()) return -1;
  return std::fflush(file_) == 0 ? 0 : -1;
}

TextFileBuf::pos_type TextFileBuf::seekoff(off_type off, std::ios::seekdir dir,
                                           std::ios::openmode) {
  if (file_ == nullptr || !flush_output()) return pos_type(off_type(-1));
  // Read-ahead holds translated characters, whose size on disk is unknown:
  // only absolute positions and positions relative to the end are offered.
  if (dir == std::ios::cur && gptr() < egptr()) return pos_type(off_type(-1));
  const int whence = dir == std::ios::beg ? SEEK_SET : dir == std::ios::end ? SEEK_END : SEEK_CUR;
  setg(get_area_, get_area_, get_area_);
  if (fseeko(file_, off, whence) != 0) return pos_type(off_type(-1));
  after_seek_ = true;
  return pos_type(ftello(file_));
}

TextFileBuf::pos_type TextFileBuf::seekpos(pos_type pos, std::ios::openmode which) {
  return seekoff(off_type(pos), std::ios::beg, which);
}

TextFile::TextFile() : std::iostream(nullptr) { rdbuf(&buf_); }

TextFile::TextFile(const char* path, std::ios::openmode mode) : TextFile() { open(path, mode); }

void TextFile::open(const char* path, std::ios::openmode mode) {
  if (buf_.open(path, mode) == nullptr)
    setstate(std::ios::failbit);
  else
    clear();
}

void TextFile::adopt(int descriptor) {
  if (buf_.adopt(descriptor) == nullptr)
    setstate(std::ios::failbit);
  else
    clear();
}

void TextFile::close() {
  if (buf_.close() == nullptr) setstate(std::ios::failbit);
}

int TextFileBuf::get_piece(char* buf, int size) {
  int n = 0;
  while (n < size - 1) {
    if (gptr() == egptr() && traits_type::eq_int_type(underflow(), traits_type::eof())) break;
    const int take = static_cast<int>(std::min<ptrdiff_t>(size - 1 - n, egptr() - gptr()));
    const void* line_end = std::memchr(gptr(), '\n', static_cast<size_t>(take));
    const int count = line_end != nullptr
                          ? static_cast<int>(static_cast<const char*>(line_end) - gptr()) + 1
                          : take;
    std::memcpy(buf + n, gptr(), static_cast<size_t>(count));
    gbump(count);
    n += count;
    if (line_end != nullptr) break;
  }
  return n;
}

namespace {
// The same on any other stream buffer, one character at a time.
int get_piece_from(std::streambuf& source, char* buf, int size) {
  int n = 0;
  while (n < size - 1) {
    const int c = source.sbumpc();
    if (c == std::char_traits<char>::eof()) break;
    buf[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  return n;
}
}  // namespace

// Reads straight from the stream buffer: a stream get() per character
// costs more than all the rest of reading a large input.
bool read_piece(std::istream& in, char* buf, int size) {
  int n = 0;
  if (size > 1 && !in.good()) {
    in.setstate(std::ios::failbit);  // as a get() on a stream that has failed
  } else if (size > 1) {
    std::streambuf& source = *in.rdbuf();
    n = typeid(source) == typeid(TextFileBuf)
            ? static_cast<TextFileBuf&>(source).get_piece(buf, size)
            : get_piece_from(source, buf, size);
    // Short of the limit and of a line end: the file has ended.
    if (n < size - 1 && (n == 0 || buf[n - 1] != '\n'))
      in.setstate(n == 0 ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
  }
  buf[n] = '\0';
  return n != 0;
}

void print(std::ostream& out, const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int len = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (len < 0) {
    va_end(copy);
    out.setstate(std::ios::badbit);
    return;
  }
  if (static_cast<size_t>(len) < sizeof small) {
    out.write(small, len);
  } else {
    std::vector<char> big(static_cast<size_t>(len) + 1);
    std::vsnprintf(big.data(), big.size(), format, copy);
    out.write(big.data(), len);
  }
  va_end(copy);
}

}  // namespace platform
