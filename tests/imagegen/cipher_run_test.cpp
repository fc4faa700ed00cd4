/*
 * Tests how an encrypting run starts and where its key goes. start_encryption writes a 16-byte
 * initial value behind the image header, and optionally behind the OTP header. It advances those
 * cursors, loads the OFB feedback register and expands a key padded with zeros. store_key_in_otp
 * puts the key in the last 16 bytes below the OTP size and may set bit 7 of the first OTP byte. An
 * out-of-range size ends the process. run_self_test prints one block and its AES encryption.
 */
#include "cipher_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "exit_codes.h"
#include "image_buffers.h"
#include "test_files.h"

namespace {

// Copies the 16-byte feedback register into Bytes so that it compares directly with an initial
// value.
Bytes feedback_of(const AesContext& context) {
  return Bytes(context.feedback_register, context.feedback_register + 16);
}

// Image and OTP buffers of one run step, filled with a marker so that every
// byte the step writes shows.
struct Buffers {
  // Fills both buffers with 0x5C, so any byte a step writes differs from the marker unless it
  // happens to equal it.
  Buffers() {
    std::memset(image, 0x5C, sizeof image);
    std::memset(otp, 0x5C, sizeof otp);
  }
  unsigned char image[40];
  unsigned char otp[40];
  unsigned char* image_cursor = image + 2;  // behind the image header
  unsigned char* otp_cursor = otp + 2;      // behind the OTP header
};

// Hex text of the key and initial value; tests decode it anew each time because start_encryption
// may zero key bytes in place.
const char kOfbKey[] = "2b7e151628aed2a6abf7158809cf4f3c";
const char kOfbIv[] = "000102030405060708090a0b0c0d0e0f";

TEST(StartEncryption, GivenIvGoesBehindBothHeadersAndIntoTheRegister) {
  Bytes key = from_hex(kOfbKey);
  const Bytes iv = from_hex(kOfbIv);
  Buffers b;
  AesContext context;
  // true selects the given initial value. The image cursor is advanced in place, and the OTP
  // cursor is reached through a pointer that may be null.
  start_encryption(context, key.data(), 16, true, iv.data(), b.image_cursor, &b.otp_cursor);

  // Each cursor moves 16 bytes, from offset 2 to 18.
  EXPECT_EQ(b.image_cursor, b.image + 18);
  EXPECT_EQ(b.otp_cursor, b.otp + 18);
  EXPECT_EQ(Bytes(b.image + 2, b.image + 18), iv);
  EXPECT_EQ(Bytes(b.otp + 2, b.otp + 18), iv);
  // The markers at offsets 1 and 18 show that exactly the 16 bytes from offset 2 were written.
  EXPECT_EQ(b.image[1], 0x5C);
  EXPECT_EQ(b.image[18], 0x5C);
  EXPECT_EQ(b.otp[18], 0x5C);
  EXPECT_EQ(feedback_of(context), iv);
  EXPECT_EQ(key, from_hex(kOfbKey));  // the full length leaves the key alone

  // The context is ready for the code blocks: the standard OFB example.
  Bytes data = from_hex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  // ofb_crypt works in place and continues from the feedback register that start_encryption
  // loaded.
  ofb_crypt(context, data.data(), 64);
  EXPECT_EQ(data, from_hex("3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c52dac54ed825"
                           "9740051e9c5fecf64344f7a82260edcc304c6528f659c77866a510d9c1d6ae5e"));
}

TEST(StartEncryption, WithoutOtpCursorOnlyTheImageReceivesTheIv) {
  Bytes key = from_hex(kOfbKey);
  const Bytes iv = from_hex(kOfbIv);
  Buffers b;
  AesContext context;
  start_encryption(context, key.data(), 16, true, iv.data(), b.image_cursor, nullptr);
  EXPECT_EQ(b.image_cursor, b.image + 18);
  EXPECT_EQ(Bytes(b.image + 2, b.image + 18), iv);
  EXPECT_EQ(feedback_of(context), iv);
}

TEST(StartEncryption, ClearsKeyBytesFromKeyLengthOnBeforeExpanding) {
  // For each short key length, the bytes from key_length to 15 are zeroed in the caller's key. The
  // expansion then still uses all 16 bytes.
  for (int key_length : {1, 8, 15}) {
    Bytes key = from_hex(kOfbKey);
    const Bytes iv = from_hex(kOfbIv);
    Buffers b;
    AesContext context;
    start_encryption(context, key.data(), key_length, true, iv.data(), b.image_cursor, nullptr);

    Bytes expected = from_hex(kOfbKey);
    std::fill(expected.begin() + key_length, expected.end(), 0);
    EXPECT_EQ(key, expected) << key_length;

    AesContext reference;
    ASSERT_EQ(expand_aes_key(reference, expected.data(), 16), 0);
    EXPECT_EQ(context.key_length, 16);
    // 44 round-key words are the 4 * (10 + 1) of a 16-byte AES key; they must match an expansion
    // of the zero-padded key.
    EXPECT_TRUE(std::equal(context.round_keys, context.round_keys + 44, reference.round_keys))
        << key_length;
  }
}

TEST(StartEncryption, RandomIvIsTheSameInBothImagesAndTheRegister) {
  Bytes ivs[2];
  for (Bytes& iv : ivs) {
    Bytes key(16, 0x11);
    Buffers b;
    AesContext context;
    // false with a null initial value makes start_encryption choose a random one. The same bytes
    // must reach both buffers and the register.
    start_encryption(context, key.data(), 16, false, nullptr, b.image_cursor, &b.otp_cursor);
    EXPECT_EQ(b.image_cursor, b.image + 18);
    EXPECT_EQ(b.otp_cursor, b.otp + 18);
    iv.assign(b.image + 2, b.image + 18);
    EXPECT_EQ(Bytes(b.otp + 2, b.otp + 18), iv);
    EXPECT_EQ(feedback_of(context), iv);
  }
  // Two runs never share an initial value (1 in 2^128 by chance).
  EXPECT_NE(ivs[0], ivs[1]);
}

TEST(StoreKeyInOtp, KeyInTheLastSixteenBytesAndBitSevenOfTheFirst) {
  const Bytes key = from_hex("000102030405060708090a0b0c0d0e0f");
  const struct {
    unsigned char first_byte;
    bool keep_first_byte;
    unsigned char expected_first_byte;
  } cases[] = {{0x00, false, 0x80}, {0x25, false, 0xA5}, {0xA5, true, 0xA5}, {0x25, true, 0x25}};
  for (const auto& c : cases) {
    Bytes otp(2100, 0x5C);
    otp[0] = c.first_byte;
    // With an OTP size of 2048 the key fills offsets 2032 to 2047. The markers at 1, 2031 and 2048
    // show nothing else is touched.
    store_key_in_otp(otp.data(), 2048, key.data(), c.keep_first_byte);
    EXPECT_EQ(otp[0], c.expected_first_byte);
    EXPECT_EQ(Bytes(otp.begin() + 2032, otp.begin() + 2048), key);
    EXPECT_EQ(otp[1], 0x5C);
    EXPECT_EQ(otp[2031], 0x5C);
    EXPECT_EQ(otp[2048], 0x5C);
  }
}

TEST(StoreKeyInOtp, SmallestOtpSizeSetsBitSevenOnTheKeyItself) {
  const Bytes key = from_hex("000102030405060708090a0b0c0d0e0f");
  Bytes otp(16, 0x5C);
  // At the smallest size the key fills the whole area, so bit 7 is set on the key's own first
  // byte, 0x00 becoming 0x80.
  store_key_in_otp(otp.data(), 16, key.data(), false);
  Bytes expected = key;
  expected[0] = 0x80;
  EXPECT_EQ(otp, expected);
}

TEST(StoreKeyInOtpDeathTest, OtpSizeThatCannotHoldTheKeyEndsTheRun) {
  const unsigned char key[16] = {};
  // Sizes below 16, zero, negative or one past the OTP buffer each end the process with
  // kExitFailure.
  for (int otp_size : {15, 0, -1, static_cast<int>(kOtpBufferSize) + 1}) {
    EXPECT_EXIT(
        {
          dup2(STDERR_FILENO, STDOUT_FILENO);  // the message goes to standard output
          store_key_in_otp(otp_buffer, otp_size, key, false);
        },
        testing::ExitedWithCode(kExitFailure),
        "otp size " + std::to_string(otp_size) + " cannot hold the key, it must lie in 16 to 20480")
        << otp_size;
  }
  // The largest size fits the OTP buffer exactly.
  store_key_in_otp(otp_buffer, static_cast<int>(kOtpBufferSize), key, true);
}

TEST(RunSelfTest, PrintsTheBlockAndItsEncryptionButNotTheKey) {
  const struct {
    const char* key;
    const char* block;
    const char* expected;
  } cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
       "in: 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff \n"
       "out: 69 c4 e0 d8 6a 7b 04 30 d8 cd b7 80 70 b4 c5 5a \n"},
      {"00000000000000000000000000000000", "00000000000000000000000000000000",
       "in: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n"
       "out: 66 e9 4b d4 ef 8a 2c 3b 88 4c fa 59 ca 34 2b 2e \n"},
  };
  for (const auto& c : cases) {
    const Bytes key = from_hex(c.key);
    const Bytes block = from_hex(c.block);
    testing::internal::CaptureStdout();
    // The output is one "in:" and one "out:" line of lowercase hex bytes, each followed by a
    // space. The key must be left unchanged.
    run_self_test(key.data(), block.data());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
    EXPECT_EQ(key, from_hex(c.key));
  }
}

}  // namespace
