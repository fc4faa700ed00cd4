// Files and bytes as the tests of every area write and compare them: whole
// files as byte strings, their permission bits, and byte sequences spelt in
// hexadecimal.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// The whole file, byte for byte; empty when it cannot be opened.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the file, or empties it, and writes the bytes as they stand: line
// ends are whatever the text holds.
inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file for an output class to take over (Adopt) when a test writes it
// without a run's guard: created or emptied, open for writing only; -1 when
// it cannot be created.
inline int CreateForWriting(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

// The permission bits of the file (07777 of its mode); all bits set when
// there is no such file, which no permission check expects.
inline mode_t ModeOf(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return static_cast<mode_t>(-1);
  return status.st_mode & 07777;
}

// Sets the file creation mask for its lifetime and gives the old one back,
// however the test leaves its scope.
class UmaskGuard {
 public:
  explicit UmaskGuard(mode_t mask) : old_(umask(mask)) {}
  ~UmaskGuard() { umask(old_); }
  UmaskGuard(const UmaskGuard&) = delete;
  UmaskGuard& operator=(const UmaskGuard&) = delete;

 private:
  mode_t old_;
};

// "0a1B" gives 0A 1B: one byte per pair of digits, a last single digit is
// dropped.
inline Bytes from_hex(const std::string& hex) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}
