// The cipher's part in a run: key set-up and initial value, the key in the
// OTP image, and the self-test.
#pragma once

#include "aes.h"

// The key is always expanded as an AES-128 key; the key buffer, the key's
// place at the end of the OTP image and the pw file hold this many bytes.
constexpr int kKeySize = 16;
// The initial value fills the feedback register: one cipher block.
constexpr int kIvSize = kAesBlockSize;

// One byte from the operating system's random source, for the initial
// value. Without one the run ends with a message and exit code 1.
unsigned char next_random_byte();

// Run step of an encrypted run: builds the tables, clears the key bytes from
// key_length on (in key_buffer itself), expands the key, takes the initial
// value (iv_buffer when iv_given, else random bytes) into the feedback
// register and writes its kIvSize bytes at image_cursor and, when otp_cursor
// is not null, at *otp_cursor; both cursors advance by kIvSize.
void start_encryption(AesContext& context, unsigned char key_buffer[kKeySize], int key_length,
                      bool iv_given, const unsigned char iv_buffer[kIvSize],
                      unsigned char*& image_cursor, unsigned char** otp_cursor);

// An otp_size outside kKeySize to the OTP buffer size, which cannot hold the
// key, ends the run (exit code 1).
void check_otp_size_holds_key(int otp_size);
// Copies the key into the last kKeySize bytes below otp_size of the OTP
// image and, unless keep_first_byte (-l was given), sets bit 7 of its first
// byte. An otp_size outside kKeySize to the OTP buffer size ends the run
// (exit code 1).
void store_key_in_otp(unsigned char* otp_image, int otp_size,
                      const unsigned char key_buffer[kKeySize], bool keep_first_byte);

// -t: encrypts the test block with the key buffer as it stands and prints
// the "in" and "out" lines.
void run_self_test(const unsigned char key_buffer[kKeySize],
                   const unsigned char test_block[kAesBlockSize]);
