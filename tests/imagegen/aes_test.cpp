/*
 * Tests the AES helpers with fixed keys, plaintexts and ciphertexts written in hex: field
 * multiplication, key expansion, single-block encryption, OFB mode and the byte printer. The Aes
 * fixture calls make_aes_tables before each test. Its helpers expand a hex key into a context and
 * encrypt one 16-byte block with it. Ofb builds on that fixture with the example key and the IV
 * loaded into feedback_register. Round keys are 32-bit words that hold their first byte in the low
 * bits.
 */
#include "aes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_files.h"

namespace {

class Aes : public ::testing::Test {
 protected:
  void SetUp() override { make_aes_tables(); }

  AesContext context_with_key(const std::string& key_hex) {
    AesContext context;
    const Bytes key = from_hex(key_hex);
    // expand_aes_key returns 0 for an accepted key and -1 for a refused length.
    EXPECT_EQ(expand_aes_key(context, key.data(), static_cast<int>(key.size())), 0);
    return context;
  }

  Bytes encrypt(const AesContext& context, const std::string& plain_hex) {
    const Bytes plain = from_hex(plain_hex);
    Bytes out(16);
    aes_encrypt_block(context, out.data(), plain.data());
    return out;
  }
};

// Shift-and-add multiplication, independent of the power and log tables.
unsigned char slow_multiply(unsigned char a, unsigned char b) {
  unsigned char product = 0;
  while (b != 0) {
    if (b & 1) product ^= a;
    // The bit shifted out of the top is reduced by xoring 0x1B, so 0x80 times 2 gives 0x1B.
    a = static_cast<unsigned char>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
    b >>= 1;
  }
  return product;
}

TEST_F(Aes, FieldProductsMatchShiftAndAddForEveryPair) {
  EXPECT_EQ(gf_multiply(0x57, 0x83), 0xC1);
  EXPECT_EQ(gf_multiply(0x57, 0x13), 0xFE);
  // 0x53 and 0xCA multiply to 1, so each is the other's inverse. The loops then cover every pair
  // of nonzero operands.
  EXPECT_EQ(gf_multiply(0x53, 0xCA), 0x01);
  for (int a = 1; a < 256; ++a) {
    for (int b = 1; b < 256; ++b) {
      ASSERT_EQ(gf_multiply(a, b), slow_multiply(a, b)) << a << " * " << b;
    }
  }
}

// With a key whose only nonzero byte is byte 14, the first byte of round
// key word 4 is S[0] ^ 01 and its second byte is S[key byte 14].
TEST_F(Aes, SboxSpotValuesThroughTheKeySchedule) {
  const struct {
    unsigned char x, s;
  } cases[] = {{0x00, 0x63}, {0x01, 0x7C}, {0x10, 0xCA}, {0x53, 0xED},
               {0x8D, 0x5D}, {0xC9, 0xDD}, {0xFF, 0x16}};
  for (const auto& c : cases) {
    unsigned char key[16] = {};
    key[14] = c.x;
    AesContext context;
    ASSERT_EQ(expand_aes_key(context, key, 16), 0);
    // Word 4 is word 0, here all zero, xored with word 3. Word 3 is (0, 0, x, 0), rotated to (0,
    // x, 0, 0), substituted to (S[0], S[x], S[0], S[0]), and has 01 xored into its first byte. So
    // byte 0 is 0x63 ^ 0x01 = 0x62, and byte 1 is S[x].
    EXPECT_EQ(context.round_keys[4] & 0xFF, 0x63u ^ 0x01u);
    EXPECT_EQ((context.round_keys[4] >> 8) & 0xFF, c.s) << "S[" << int(c.x) << "]";
  }
}

TEST_F(Aes, KeyExpansionOfTheStandardExample) {
  const AesContext context = context_with_key("2b7e151628aed2a6abf7158809cf4f3c");
  EXPECT_EQ(context.key_length, 16);
  // Schedule words a0fafe17 and b6630ca6, first byte in the low bits.
  EXPECT_EQ(context.round_keys[4], 0x17FEFAA0u);
  // A 16-byte key expands to 44 words, so index 43 is the last, and b6630ca6 reads byte-reversed
  // because of the low-first packing.
  EXPECT_EQ(context.round_keys[43], 0xA60C63B6u);
}

TEST_F(Aes, KeyLengthsOtherThan16_24_32AreRefused) {
  const unsigned char key[32] = {};
  for (int length : {0, 8, 15, 17, 20, 33, -16}) {
    AesContext context;
    EXPECT_EQ(expand_aes_key(context, key, length), -1) << length;
    EXPECT_EQ(context.key_length, 0) << length;
  }
}

TEST_F(Aes, BlockCipherMatchesTheStandardExamples) {
  const char kPlain[] = "00112233445566778899aabbccddeeff";
  const char kZero[] = "00000000000000000000000000000000";
  const struct {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"000102030405060708090a0b0c0d0e0f", kPlain, "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", kPlain,
       "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", kPlain,
       "8ea2b7ca516745bfeafc49904b496089"},
      {kZero, kZero, "66e94bd4ef8a2c3b884cfa59ca342b2e"},
  };
  for (const auto& c : cases) {
    const AesContext context = context_with_key(c.key);
    // The first three cases use keys of 16, 24 and 32 bytes on one plaintext.
    EXPECT_EQ(encrypt(context, c.plain), from_hex(c.cipher)) << c.key;
  }
}

TEST_F(Aes, BlockEncryptsInPlace) {
  const AesContext context = context_with_key("000102030405060708090a0b0c0d0e0f");
  Bytes block = from_hex("00112233445566778899aabbccddeeff");
  aes_encrypt_block(context, block.data(), block.data());
  EXPECT_EQ(block, from_hex("69c4e0d86a7b0430d8cdb78070b4c55a"));
}

// The OFB-AES128 example: four blocks under one IV.
const char kOfbKey[] = "2b7e151628aed2a6abf7158809cf4f3c";
const char kOfbIv[] = "000102030405060708090a0b0c0d0e0f";
const char kOfbPlain[] =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char kOfbCipher[] =
    "3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c52dac54ed825"
    "9740051e9c5fecf64344f7a82260edcc304c6528f659c77866a510d9c1d6ae5e";
const char kOfbLastOutputBlock[] = "c6d3416d29165c6fcb8e51a227ba994e";

class Ofb : public Aes {
 protected:
  void SetUp() override {
    Aes::SetUp();
    context = context_with_key(kOfbKey);
    reset();
  }
  void reset() {
    const Bytes iv = from_hex(kOfbIv);
    std::copy(iv.begin(), iv.end(), context.feedback_register);
  }
  Bytes feedback() const {
    return Bytes(context.feedback_register, context.feedback_register + 16);
  }

  AesContext context;
};

TEST_F(Ofb, EncryptsTheStandardExample) {
  Bytes data = from_hex(kOfbPlain);
  // The register ends on the last keystream block, so a following call continues from it, as
  // KeystreamContinuesAcrossCalls shows.
  ofb_crypt(context, data.data(), 64);
  EXPECT_EQ(data, from_hex(kOfbCipher));
  EXPECT_EQ(feedback(), from_hex(kOfbLastOutputBlock));
}

TEST_F(Ofb, DecryptionIsTheSameOperationFromTheSameIv) {
  Bytes data = from_hex(kOfbCipher);
  // The keystream depends only on the key and the IV, so the same xor from the same IV turns the
  // ciphertext back into plaintext.
  ofb_crypt(context, data.data(), 64);
  EXPECT_EQ(data, from_hex(kOfbPlain));
}

TEST_F(Ofb, KeystreamContinuesAcrossCalls) {
  Bytes data = from_hex(kOfbPlain);
  ofb_crypt(context, data.data(), 16);
  ofb_crypt(context, data.data() + 16, 48);
  EXPECT_EQ(data, from_hex(kOfbCipher));
}

TEST_F(Ofb, LastStepTakesSixteenBytesWhenLengthIsNoMultiple) {
  Bytes data = from_hex(kOfbPlain);
  data.resize(48);
  data[32] = 0x77;  // the third block lies beyond the rounded-up length
  // A length of 20 is rounded up to 32. Two whole keystream blocks are xored into bytes 0 to 31,
  // byte 32 is left alone, and the register moves two steps.
  ofb_crypt(context, data.data(), 20);
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 32), from_hex(std::string(kOfbCipher, 64)));
  EXPECT_EQ(data[32], 0x77);
  EXPECT_EQ(feedback(), from_hex("d9a4dada0892239f6b8b3d7680e15674"));
}

TEST_F(Ofb, LengthOfZeroOrLessDoesNothing) {
  for (int32_t length : {0, -1, -16}) {
    Bytes data = from_hex(kOfbPlain);
    ofb_crypt(context, data.data(), length);
    EXPECT_EQ(data, from_hex(kOfbPlain)) << length;
    EXPECT_EQ(feedback(), from_hex(kOfbIv)) << length;
  }
  // The register did not move: the next call still starts the keystream.
  Bytes data = from_hex(kOfbPlain);
  ofb_crypt(context, data.data(), 64);
  EXPECT_EQ(data, from_hex(kOfbCipher));
}

TEST(PrintBytes, LabelColonThenEachByteWithABlank) {
  const unsigned char bytes[] = {0x00, 0x0A, 0xFF};
  testing::internal::CaptureStdout();
  print_bytes("in", bytes, 3);
  print_bytes("none", bytes, 0);
  // Each byte prints as two lower-case hex digits and a blank. A count of 0 still prints the
  // label, the colon, a blank and the line end.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "in: 00 0a ff \nnone: \n");
}

}  // namespace
