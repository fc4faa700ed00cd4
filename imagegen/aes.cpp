// AES block encryption in the 32-bit round-table form, and output feedback.
// The tables are computed from GF(2^8) arithmetic rather than stored.
#include "aes.h"

#include <cstdio>
#include <cstring>

namespace {

unsigned char power_table[256];  // powers of the generator 3
unsigned char log_table[256];
unsigned char round_constants[10];
unsigned char sbox[256];
uint32_t round_tables[4][256];       // S-box and MixColumns, rotated per row
uint32_t last_round_tables[4][256];  // S-box alone in byte 0, 1, 2 or 3

// Doubling in the field, reduced by x^8 + x^4 + x^3 + x + 1.
unsigned char field_double(unsigned char x) {
  return static_cast<unsigned char>((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00));
}

unsigned char rotate_byte_left(unsigned char x, int bits) {
  return static_cast<unsigned char>((x << bits) | (x >> (8 - bits)));
}

uint32_t rotate_word_left_one_byte(uint32_t word) { return (word << 8) | (word >> 24); }

// Column words hold four consecutive bytes, the first in the low bits.
uint32_t load_word(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void store_word(unsigned char* bytes, uint32_t word) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(word >> (8 * i));
}

uint32_t sub_word(uint32_t word) {
  return static_cast<uint32_t>(sbox[word & 0xFF]) |
         static_cast<uint32_t>(sbox[(word >> 8) & 0xFF]) << 8 |
         static_cast<uint32_t>(sbox[(word >> 16) & 0xFF]) << 16 |
         static_cast<uint32_t>(sbox[word >> 24]) << 24;
}

unsigned char times_or_zero(unsigned char a, unsigned char b) {
  return (a == 0 || b == 0) ? 0 : gf_multiply(a, b);
}

}  // namespace

void make_aes_tables() {
  unsigned char p = 1;
  for (int i = 0; i < 256; ++i) {
    power_table[i] = p;
    log_table[p] = static_cast<unsigned char>(i);
    p = static_cast<unsigned char>(p ^ field_double(p));  // p times 3
  }
  log_table[1] = 0;  // 3^255 is 1 again; its logarithm is 0

  unsigned char constant = 1;
  for (unsigned char& rc : round_constants) {
    rc = constant;
    constant = field_double(constant);
  }

  for (int x = 0; x < 256; ++x) {
    const unsigned char c = x == 0 ? 0 : power_table[255 - log_table[x]];  // inverse
    sbox[x] = static_cast<unsigned char>(c ^ rotate_byte_left(c, 1) ^ rotate_byte_left(c, 2) ^
                                         rotate_byte_left(c, 3) ^ rotate_byte_left(c, 4) ^ 0x63);
  }

  for (int x = 0; x < 256; ++x) {
    const unsigned char s = sbox[x];
    uint32_t word = static_cast<uint32_t>(times_or_zero(s, 2)) | static_cast<uint32_t>(s) << 8 |
                    static_cast<uint32_t>(s) << 16 |
                    static_cast<uint32_t>(times_or_zero(s, 3)) << 24;
    for (int row = 0; row < 4; ++row) {
      round_tables[row][x] = word;
      word = rotate_word_left_one_byte(word);
      last_round_tables[row][x] = static_cast<uint32_t>(s) << (8 * row);
    }
  }
}

unsigned char gf_multiply(unsigned char a, unsigned char b) {
  return power_table[(log_table[a] + log_table[b]) % 255];
}

int expand_aes_key(AesContext& context, const unsigned char* key, int length) {
  if (length != 16 && length != 24 && length != 32) return -1;
  context.key_length = length;
  const int key_words = length / 4;
  const int schedule_words = 4 * (key_words + 7);  // 4 per round key, rounds = key words + 6
  uint32_t* w = context.round_keys;
  for (int i = 0; i < key_words; ++i) w[i] = load_word(key + 4 * i);
  for (int i = key_words; i < schedule_words; ++i) {
    uint32_t temp = w[i - 1];
    if (i % key_words == 0) {
      // RotWord moves the first byte to the end: in these words a right rotation.
      temp = sub_word((temp >> 8) | (temp << 24)) ^ round_constants[i / key_words - 1];
    } else if (key_words > 6 && i % key_words == 4) {
      temp = sub_word(temp);
    }
    w[i] = w[i - key_words] ^ temp;
  }
  return 0;
}

void aes_encrypt_block(const AesContext& context, unsigned char* output,
                       const unsigned char* input) {
  const int rounds = context.key_length / 4 + 6;
  const uint32_t* round_key = context.round_keys;
  uint32_t state[4];
  for (int c = 0; c < 4; ++c) state[c] = load_word(input + 4 * c) ^ round_key[c];

  // Column c of a round takes row r from column c + r (ShiftRows).
  for (int round = 1; round < rounds; ++round) {
    round_key += 4;
    uint32_t next[4];
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) {
      next[c] = round_key[c] ^ round_tables[0][state[c] & 0xFF] ^
                round_tables[1][(state[(c + 1) % 4] >> 8) & 0xFF] ^
                round_tables[2][(state[(c + 2) % 4] >> 16) & 0xFF] ^
                round_tables[3][state[(c + 3) % 4] >> 24];
    }
    for (int c = 0; c < 4; ++c) state[c] = next[c];
  }

  round_key += 4;
#pragma GCC unroll 4
  for (int c = 0; c < 4; ++c) {
    const uint32_t column = round_key[c] ^ last_round_tables[0][state[c] & 0xFF] ^
                            last_round_tables[1][(state[(c + 1) % 4] >> 8) & 0xFF] ^
                            last_round_tables[2][(state[(c + 2) % 4] >> 16) & 0xFF] ^
                            last_round_tables[3][state[(c + 3) % 4] >> 24];
    store_word(output + 4 * c, column);
  }
}

void ofb_crypt(AesContext& context, unsigned char* data, int32_t length) {
  for (int64_t offset = 0; offset < length; offset += kAesBlockSize) {
    aes_encrypt_block(context, context.feedback_register, context.feedback_register);
    // Eight bytes at a time: the exclusive-or of bytes is that of the words
    // whatever their byte order.
    uint64_t key[2];
    uint64_t block[2];
    static_assert(sizeof key == kAesBlockSize && sizeof block == kAesBlockSize);
    std::memcpy(key, context.feedback_register, kAesBlockSize);
    std::memcpy(block, data + offset, kAesBlockSize);
    block[0] ^= key[0];
    block[1] ^= key[1];
    std::memcpy(data + offset, block, kAesBlockSize);
  }
}

void print_bytes(const char* label, const unsigned char* bytes, int count) {
  std::printf("%s: ", label);
  for (int i = 0; i < count; ++i) std::printf("%02x ", bytes[i]);
  std::printf("\n");
}
