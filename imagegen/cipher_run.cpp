// The cipher's part in a run: key set-up and initial value, the key in the
// OTP image, and the self-test.
#include "cipher_run.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "image_buffers.h"

// The initial value comes from the operating system's random source: a
// seed that two runs could share would give them one keystream. Without
// random bytes the run stops rather than fall back to a guessable value.
unsigned char next_random_byte() {
  unsigned char byte;
  for (;;) {
    const ssize_t got = getrandom(&byte, 1, 0);
    if (got == 1) return byte;
    if (got >= 0 || errno != EINTR) break;  // only an interrupted call is tried again
  }
  refuse_run("cannot get random bytes for the initial value");
}

void start_encryption(AesContext& context, unsigned char key_buffer[kKeySize], int key_length,
                      bool iv_given, const unsigned char iv_buffer[kIvSize],
                      unsigned char*& image_cursor, unsigned char** otp_cursor) {
  make_aes_tables();
  // Cleared in the buffer itself, so that the OTP image receives the key as used.
  for (int i = std::max(key_length, 0); i < kKeySize; ++i) key_buffer[i] = 0;
  expand_aes_key(context, key_buffer, kKeySize);

  for (int i = 0; i < kIvSize; ++i) {
    const unsigned char b = iv_given ? iv_buffer[i] : next_random_byte();
    *image_cursor++ = b;
    context.feedback_register[i] = b;
    if (otp_cursor != nullptr) *(*otp_cursor)++ = b;
  }
}

void check_otp_size_holds_key(int otp_size) {
  if (otp_size < kKeySize || otp_size > static_cast<int>(kOtpBufferSize)) {
    refuse_run("otp size %d cannot hold the key, it must lie in %d to %d", otp_size, kKeySize,
               static_cast<int>(kOtpBufferSize));
  }
}

void store_key_in_otp(unsigned char* otp_image, int otp_size,
                      const unsigned char key_buffer[kKeySize], bool keep_first_byte) {
  check_otp_size_holds_key(otp_size);
  std::memcpy(otp_image + otp_size - kKeySize, key_buffer, kKeySize);
  if (!keep_first_byte) otp_image[0] |= 0x80;
}

void run_self_test(const unsigned char key_buffer[kKeySize],
                   const unsigned char test_block[kAesBlockSize]) {
  make_aes_tables();
  AesContext context;
  expand_aes_key(context, key_buffer, kKeySize);
  unsigned char output[kAesBlockSize];
  aes_encrypt_block(context, output, test_block);
  print_bytes("in", test_block, kAesBlockSize);
  print_bytes("out", output, kAesBlockSize);
}
