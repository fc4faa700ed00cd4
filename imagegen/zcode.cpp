#include "zcode.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "blocks.h"
#include "hex_line_file.h"
#include "image_buffers.h"
#include "image_run_files.h"
#include "line_reader.h"
#include "number_text.h"

namespace {

constexpr int kTableWords = 10000;
constexpr uint32_t kConstantHeader = 0x20200040;
constexpr int kPieceLength = 99;  // the rest of a longer line is not read
constexpr int kWordBytes = 4;
// Words per bank in bank mode 1 and 2; each bank's first word is its header.
constexpr int kSmallBankWords = 64;
constexpr int kLargeBankWords = 128;
// A banked listing address: bank index + 1 in bits 16 and up, the word's
// offset in its bank below them. Addresses up to kFirstBankedAddress are
// no banked words.
constexpr int kBankShift = 16;
constexpr uint32_t kBankOffsetMask = 0xFFFF;
constexpr int32_t kFirstBankedAddress = 0x10000;
// A listing line of this many characters or fewer holds no instruction.
constexpr int kShortestSkippedLine = 10;
constexpr int kMaxWordDigits = 8;

uint32_t zcode_word_table[kTableWords];

void clear_table() { std::memset(zcode_word_table, 0, sizeof zcode_word_table); }

// Whether one of the first count characters is a NUL; a short loop, where a
// library call would cost more than the test.
bool holds_nul(const char* text, int count) {
  for (int i = 0; i < count; ++i)
    if (text[i] == '\0') return true;
  return false;
}

// Fills the table from program.lis and returns the highest bank index.
// Lines that are no banked instruction are skipped; an address that does
// not fit 32 bits, and a banked word that would be lost or land outside its
// bank or the table, end the run.
int read_program_listing(platform::LineReader& listing, int bank_size) {
  int max = 0;
  int length = 0;
  int line_number = 0;
  while (const char* line =
             listing.NextPiece(kPieceLength, &length, platform::LineReader::kRestPassedOver)) {
    ++line_number;

    // Ten characters or fewer before the first NUL, or a ':' anywhere before it.
    if (length <= kShortestSkippedLine || holds_nul(line, kShortestSkippedLine + 1)) continue;
    if (std::strchr(line, ':') != nullptr) continue;
    // The scan "%x %08x": an address, then a word of at most eight digits.
    const char* p = line;
    uint32_t address = 0;
    uint32_t word = 0;
    if (!platform::ScanHex(p, 0, address) || !platform::ScanHex(p, kMaxWordDigits, word)) continue;
    if (platform::HexDigitCount(line) > kMaxWordDigits)
      refuse_run("program.lis: line %d has an address of more than 8 hexadecimal digits",
                 line_number);
    if (static_cast<int32_t>(address) <= kFirstBankedAddress) continue;

    const int bank = static_cast<int>(address >> kBankShift) - 1;
    const int offset = static_cast<int>(address & kBankOffsetMask);
    if (offset == 0) refuse_run("zcode word at %x lies under the header of bank %d", address, bank);
    if (offset >= bank_size)
      refuse_run("zcode word at %x lies beyond the %d words of bank %d", address, bank_size, bank);
    if ((bank + 1) * bank_size > kTableWords)
      refuse_run("zcode word at %x: bank %d does not fit the %d words of the zcode table", address,
                 bank, kTableWords);

    zcode_word_table[bank * bank_size + offset] = word;
    if (bank > max) max = bank;
  }
  return max;
}

// Writes banks max down to 0 at cursor and their lines to zcode.rom.
unsigned char* write_banks(unsigned char* cursor, platform::HexLineFile& rom, int max,
                           int bank_size, int checksum_flag) {
  if (!fits_in_buffer(cursor, int64_t{max + 1} * bank_size * kWordBytes))
    refuse_run("zcode banks do not fit the image buffer");
  unsigned char* const first = cursor;
  for (int bank = max; bank >= 0; --bank) {
    const uint32_t* words = zcode_word_table + bank * bank_size;
    if (checksum_flag) {
      uint32_t sum = 0;
      for (int k = 1; k < bank_size; ++k) sum += swap_u32(words[k]);
      cursor = put_u32_be(cursor, swap_u32(sum));  // least significant byte first
    } else {
      cursor = put_u32_be(cursor, kConstantHeader);
    }
    for (int k = 1; k < bank_size; ++k) cursor = put_u32_be(cursor, words[k]);
  }
  // Each line of zcode.rom gives a word's four image bytes in image order.
  rom.PutWordLines(first, static_cast<size_t>(cursor - first));
  return cursor;
}

// Without program.lis: the words of an earlier zcode.rom, as they stand.
unsigned char* copy_earlier_banks(unsigned char* cursor) {
  platform::WindowReader rom("zcode.rom");
  if (!open_input(rom, "zcode.rom")) return cursor;
  clear_table();
  int count = 0;
  int length = 0;
  while (const char* line =
             rom.NextPiece(kPieceLength, &length, platform::LineReader::kRestPassedOver)) {
    if (count == kTableWords)
      refuse_run("zcode.rom: line %d is beyond the %d words of the zcode table", count + 1,
                 kTableWords);
    zcode_word_table[count++] = platform::ParseHex(line);
  }
  check_read(rom, "zcode.rom");
  if (!fits_in_buffer(cursor, int64_t{count} * kWordBytes))
    refuse_run("zcode banks do not fit the image buffer");
  for (int i = 0; i < count; ++i) cursor = put_u32_be(cursor, zcode_word_table[i]);
  return cursor;
}

// Read through the open that decided which zcode input the run reads.
platform::WindowReader program_listing;
bool program_listing_opened = false;

}  // namespace

bool open_program_listing() {
  program_listing.Open("program.lis");
  program_listing_opened = true;
  return program_listing.IsOpen();
}

void forget_program_listing() { program_listing_opened = false; }

unsigned char* build_zcode_banks(unsigned char* cursor, int bank_mode, int checksum_flag) {
  const int bank_size = bank_mode == 1 ? kSmallBankWords : kLargeBankWords;
  if (!program_listing_opened) open_program_listing();
  program_listing_opened = false;
  platform::WindowReader& listing = program_listing;
  if (!open_input(listing, "program.lis")) return copy_earlier_banks(cursor);

  clear_table();
  platform::HexLineFile rom;
  const platform::GuardedOutput::Status status = open_output(rom, "zcode.rom");
  if (status == platform::GuardedOutput::kWriteError) refuse_run("cannot write zcode.rom");
  if (status != platform::GuardedOutput::kOpen) refuse_run("cannot create zcode.rom");

  const int max = read_program_listing(listing, bank_size);
  check_read(listing, "program.lis");
  std::printf("max=%d\n", max);

  cursor = write_banks(cursor, rom, max, bank_size, checksum_flag);
  if (!rom.Close()) refuse_run("cannot write zcode.rom");
  return cursor;
}
