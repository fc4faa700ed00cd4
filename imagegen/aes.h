// AES-128 block cipher and output feedback mode for encrypted code blocks.
#pragma once

#include <cstdint>

constexpr int kAesBlockSize = 16;
// Four words per round key, 15 round keys for the longest (32-byte) key.
constexpr int kMaxScheduleWords = 60;

struct AesContext {
  int32_t key_length = 0;                               // bytes: 16, 24 or 32
  unsigned char feedback_register[kAesBlockSize] = {};  // OFB state, one keystream per run
  uint32_t round_keys[kMaxScheduleWords] = {};          // first schedule byte in the low bits
};

// Generates the cipher tables from the arithmetic of GF(2^8).
void make_aes_tables();
// Product of two nonzero field elements.
unsigned char gf_multiply(unsigned char a, unsigned char b);
// 0, or -1 when length is not 16, 24 or 32. Needs the tables.
int expand_aes_key(AesContext& context, const unsigned char* key, int length);
// One block; output and input may be the same kAesBlockSize bytes.
void aes_encrypt_block(const AesContext& context, unsigned char* output,
                       const unsigned char* input);
// XORs the keystream into length bytes, in whole blocks: the last block
// takes kAesBlockSize bytes even when length is no multiple of it, so data
// needs room for length rounded up to a whole block. A length of 0 or less
// does nothing.
void ofb_crypt(AesContext& context, unsigned char* data, int32_t length);
// "label: " then "%02x " per byte and a line feed, on standard output.
void print_bytes(const char* label, const unsigned char* bytes, int count);
