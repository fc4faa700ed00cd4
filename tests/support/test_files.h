// Files and bytes as the tests of every area write and compare them: whole
// files as byte strings, and byte sequences spelt in hexadecimal.
#pragma once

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

// "0a1B" gives 0A 1B: one byte per pair of digits, a last single digit is
// dropped.
inline Bytes from_hex(const std::string& hex) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}
