// AES-128 block cipher and output feedback mode for encrypted code blocks.
#pragma once

#include <cstdint>

struct AesContext {
  int32_t key_length = 0;                    // bytes: 16, 24 or 32
  unsigned char feedback_register[16] = {};  // OFB state, one keystream per run
  uint32_t round_keys[60] = {};              // first schedule byte in the low bits
};

// Generates the cipher tables from the arithmetic of GF(2^8).
void make_aes_tables();
// Product of two nonzero field elements.
unsigned char gf_multiply(unsigned char a, unsigned char b);
// 0, or -1 when length is not 16, 24 or 32. Needs the tables.
int expand_aes_key(AesContext& context, const unsigned char* key, int length);
// One block; output and input may be the same 16 bytes.
void aes_encrypt_block(const AesContext& context, unsigned char* output,
                       const unsigned char* input);
// XORs the keystream into length bytes, in whole 16-byte steps: the last
// step takes 16 bytes even when length is no multiple of 16, so data needs
// room for length rounded up to 16. A length of 0 or less does nothing.
void ofb_crypt(AesContext& context, unsigned char* data, int32_t length);
// One byte from the operating system's random source, for the initial
// value. Without one the run ends with a message and exit code 1.
unsigned char next_random_byte();
// "label: " then "%02x " per byte and a line feed, on standard output.
void print_bytes(const char* label, const unsigned char* bytes, int count);

// Run step of an encrypted run: builds the tables, clears the key bytes from
// key_length on (in key_buffer itself), expands the key, takes the initial
// value (iv_buffer when iv_given, else random bytes) into the feedback
// register and writes its 16 bytes at image_cursor and, when otp_cursor is
// not null, at *otp_cursor; both cursors advance by 16.
void start_encryption(AesContext& context, unsigned char key_buffer[16], int key_length,
                      bool iv_given, const unsigned char iv_buffer[16],
                      unsigned char*& image_cursor, unsigned char** otp_cursor);

// An otp_size outside 16 to the OTP buffer size, which cannot hold the key,
// ends the run (exit code 1).
void check_otp_size_holds_key(int otp_size);
// Copies the key into the last 16 bytes below otp_size of the OTP image and,
// unless keep_first_byte (-l was given), sets bit 7 of its first byte.
// An otp_size outside 16 to the OTP buffer size ends the run (exit code 1).
void store_key_in_otp(unsigned char* otp_image, int otp_size, const unsigned char key_buffer[16],
                      bool keep_first_byte);

// -t: encrypts the test block with the key buffer as it stands and prints
// the "in" and "out" lines.
void run_self_test(const unsigned char key_buffer[16], const unsigned char test_block[16]);
