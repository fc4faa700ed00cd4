/*
 * Builds the zcode banks that a listing must produce. Each plain line is read either as an
 * instruction or as a skipped line. Instruction words above address 0x10000 are placed into a
 * 10000-word table by bank and offset. The banks are then emitted from the highest down, each one
 * a header followed by its words 1 to bank_words-1.
 */
#include "listing_banks_model.h"

#include <cstddef>

#include "plain_hex_digit.h"
#include "plain_lines.h"

namespace {

constexpr size_t kLongestLine = 98;  // read as one piece with its line end
constexpr size_t kShortLine = 9;     // holds no instruction
constexpr int kTableWords = 10000;
constexpr uint32_t kConstantHeader = 0x20200040;

// The digits of line from at on, count of them, as a number; false when
// one is no digit.
bool digits(const std::string& line, size_t at, size_t count, uint32_t& value) {
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    // A position past the line's end counts as no digit, so a short line fails instead of being
    // read out of range.
    const int digit = i < line.size() ? plain_hex_digit(line[i]) : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return true;
}

uint32_t byte_swapped(uint32_t word) {
  return word >> 24 | (word >> 8 & 0xFF00) | (word << 8 & 0xFF0000) | word << 24;
}

struct Instruction {
  uint32_t address;
  uint32_t word;
};

// One line of the listing: false when it is not plain; taken tells
// whether it is an instruction.
bool read_line(const std::string& line, Instruction& instruction, bool& taken) {
  if (line.size() > kLongestLine) return false;
  for (char c : line)
    if (c < ' ' || c > '~') return false;
  taken = false;
  // Lines of at most nine characters, or lines holding ':', carry no instruction, so they are
  // plain but not taken.
  if (line.size() <= kShortLine || line.find(':') != std::string::npos) return true;
  const char first = line[0];
  if (plain_hex_digit(first) < 0 && first != ' ' && first != '+' && first != '-') return true;
  // line[5] is in range because the line is longer than nine characters here.
  if (!digits(line, 0, 5, instruction.address) || line[5] != ' ' ||
      !digits(line, 6, 8, instruction.word) || (line.size() > 14 && line[14] != ' '))
    return false;
  taken = true;
  return true;
}

}  // namespace

std::optional<std::vector<uint32_t>> model_listing_banks(const std::string& text, int bank_words,
                                                         bool checksum) {
  std::vector<uint32_t> table(kTableWords, 0);
  int max = 0;
  size_t start = 0;
  for (PlainLine plain; next_plain_line(text, start, plain);) {
    const std::string line = text.substr(plain.begin, plain.end - plain.begin);
    Instruction instruction{};
    bool taken = false;
    if (!read_line(line, instruction, taken)) return std::nullopt;
    // Address 0x10000 itself would be bank 0, offset 0, the header slot. For example, 0x20005
    // gives bank 1, offset 5.
    if (!taken || instruction.address <= 0x10000) continue;
    const int bank = static_cast<int>(instruction.address >> 16) - 1;
    const int offset = static_cast<int>(instruction.address & 0xFFFF);
    // With bank_words 1024, bank 9 needs 10240 words, which is more than the table holds, so the
    // listing is refused.
    if (offset == 0 || offset >= bank_words || (bank + 1) * bank_words > kTableWords)
      return std::nullopt;
    table[static_cast<size_t>(bank * bank_words + offset)] = instruction.word;
    if (bank > max) max = bank;
  }

  std::vector<uint32_t> banks;
  // max starts at 0, so bank 0 is emitted even when no word was taken.
  for (int bank = max; bank >= 0; --bank) {
    const uint32_t* words = &table[static_cast<size_t>(bank * bank_words)];
    uint32_t sum = 0;
    // Word 0 is left out because it is the header slot; the sum wraps modulo 2^32.
    for (int k = 1; k < bank_words; ++k) sum += byte_swapped(words[k]);
    banks.push_back(checksum ? byte_swapped(sum) : kConstantHeader);
    banks.insert(banks.end(), words + 1, words + bank_words);
  }
  return banks;
}
