// Placeholder until the cipher lands: encryption is not available yet.
#include "aes.h"

#include <cstdio>
#include <cstdlib>

void make_aes_tables() {}
unsigned char gf_multiply(unsigned char, unsigned char) { return 0; }
int expand_aes_key(AesContext&, const unsigned char*, int) { return -1; }
void aes_encrypt_block(const AesContext&, unsigned char*, const unsigned char*) { std::abort(); }
void ofb_crypt(AesContext&, unsigned char*, int32_t) { std::abort(); }
unsigned char next_random_byte() { return 0; }
void print_bytes(const char*, const unsigned char*, int) {}
void start_encryption(AesContext&, unsigned char*, int, bool, const unsigned char*,
                      unsigned char*&, unsigned char**) {}
void store_key_in_otp(unsigned char*, int, const unsigned char*, bool) {}
void run_self_test(const unsigned char*, const unsigned char*) {}
