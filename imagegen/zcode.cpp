#include "zcode.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "blocks.h"
#include "image_buffers.h"
#include "image_run_files.h"
#include "romsmith_number_text.h"
#include "text_file.h"

namespace {

constexpr int kTableWords = 10000;
constexpr uint32_t kConstantHeader = 0x20200040;
constexpr int kPieceSize = 100;  // one read takes at most 99 characters

uint32_t zcode_word_table[kTableWords];

void clear_table() { std::memset(zcode_word_table, 0, sizeof zcode_word_table); }

// Fills the table from program.lis and returns the highest bank index.
// Lines that are no banked instruction are skipped; a banked word that
// would be lost or land outside its bank or the table ends the run.
int read_program_listing(std::istream& listing, int bank_size) {
  int max = 0;
  char line[kPieceSize];
  while (platform::read_piece(listing, line, kPieceSize)) {
    if (std::strlen(line) <= 10 || std::strchr(line, ':') != nullptr) continue;
    unsigned address = 0;
    unsigned word = 0;
    if (std::sscanf(line, "%x %08x", &address, &word) != 2) continue;
    if (static_cast<int32_t>(address) <= 0x10000) continue;

    const int bank = static_cast<int>(address >> 16) - 1;
    const int offset = static_cast<int>(address & 0xFFFF);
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
unsigned char* write_banks(unsigned char* cursor, std::ostream& rom, int max, int bank_size,
                           int checksum_flag) {
  if (!fits_in_buffer(cursor, int64_t{max + 1} * bank_size * 4))
    refuse_run("zcode banks do not fit the image buffer");
  for (int bank = max; bank >= 0; --bank) {
    const uint32_t* words = zcode_word_table + bank * bank_size;
    if (checksum_flag) {
      uint32_t sum = 0;
      for (int k = 1; k < bank_size; ++k) sum += swap_u32(words[k]);
      const unsigned char* header = cursor;
      cursor = put_u32_be(cursor, swap_u32(sum));  // least significant byte first
      platform::print(rom, "%02x%02x%02x%02x\n", header[0], header[1], header[2], header[3]);
    } else {
      cursor = put_u32_be(cursor, kConstantHeader);
      platform::print(rom, "%08x\n", kConstantHeader);
    }
    for (int k = 1; k < bank_size; ++k) {
      cursor = put_u32_be(cursor, words[k]);
      platform::print(rom, "%08x\n", words[k]);
    }
  }
  return cursor;
}

// Without program.lis: the words of an earlier zcode.rom, as they stand.
unsigned char* copy_earlier_banks(unsigned char* cursor) {
  platform::TextFile rom("zcode.rom", std::ios::in);
  if (!rom.is_open()) return cursor;
  note_input(rom, "zcode.rom");
  clear_table();
  int count = 0;
  char line[kPieceSize];
  while (platform::read_piece(rom, line, kPieceSize)) {
    if (count == kTableWords)
      refuse_run("zcode.rom: line %d is beyond the %d words of the zcode table", count + 1,
                 kTableWords);
    zcode_word_table[count++] = parse_unsigned(line, 16);
  }
  if (rom.read_failed()) refuse_run("cannot read file %s", "zcode.rom");
  rom.close();
  if (!fits_in_buffer(cursor, int64_t{count} * 4))
    refuse_run("zcode banks do not fit the image buffer");
  for (int i = 0; i < count; ++i) cursor = put_u32_be(cursor, zcode_word_table[i]);
  return cursor;
}

}  // namespace

unsigned char* build_zcode_banks(unsigned char* cursor, int bank_mode, int checksum_flag) {
  const int bank_size = bank_mode == 1 ? 64 : 128;
  platform::TextFile listing("program.lis", std::ios::in);
  if (!listing.is_open()) return copy_earlier_banks(cursor);
  note_input(listing, "program.lis");

  clear_table();
  platform::TextFile rom;
  if (!open_output(rom, "zcode.rom")) refuse_run("cannot create zcode.rom");
  note_output_written("zcode.rom");

  const int max = read_program_listing(listing, bank_size);
  if (listing.read_failed()) refuse_run("cannot read file %s", "program.lis");
  listing.close();
  std::printf("max=%d\n", max);

  cursor = write_banks(cursor, rom, max, bank_size, checksum_flag);
  rom.close();
  if (rom.fail()) refuse_run("cannot write zcode.rom");
  return cursor;
}
