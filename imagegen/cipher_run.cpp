// The cipher's part in a run: key set-up and initial value, the key in the
// OTP image, and the self-test.
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "aes.h"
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

void start_encryption(AesContext& context, unsigned char key_buffer[16], int key_length,
                      bool iv_given, const unsigned char iv_buffer[16],
                      unsigned char*& image_cursor, unsigned char** otp_cursor) {
  make_aes_tables();
  // Cleared in the buffer itself, so that the OTP image receives the key as used.
  for (int i = std::max(key_length, 0); i < 16; ++i) key_buffer[i] = 0;
  expand_aes_key(context, key_buffer, 16);

  for (int i = 0; i < 16; ++i) {
    const unsigned char b = iv_given ? iv_buffer[i] : next_random_byte();
    *image_cursor++ = b;
    context.feedback_register[i] = b;
    if (otp_cursor != nullptr) *(*otp_cursor)++ = b;
  }
}

void check_otp_size_holds_key(int otp_size) {
  if (otp_size < 16 || otp_size > static_cast<int>(kOtpBufferSize)) {
    refuse_run("otp size %d cannot hold the key, it must lie in 16 to %d", otp_size,
               static_cast<int>(kOtpBufferSize));
  }
}

void store_key_in_otp(unsigned char* otp_image, int otp_size, const unsigned char key_buffer[16],
                      bool keep_first_byte) {
  check_otp_size_holds_key(otp_size);
  std::memcpy(otp_image + otp_size - 16, key_buffer, 16);
  if (!keep_first_byte) otp_image[0] |= 0x80;
}

void run_self_test(const unsigned char key_buffer[16], const unsigned char test_block[16]) {
  make_aes_tables();
  AesContext context;
  expand_aes_key(context, key_buffer, 16);
  unsigned char output[16];
  aes_encrypt_block(context, output, test_block);
  print_bytes("in", test_block, 16);
  print_bytes("out", output, 16);
}
