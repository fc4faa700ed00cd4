/*
 * Holds the two static image buffers and the data block counts, checks that a write stays inside
 * one buffer, and ends a refused run.
 */
#include "image_buffers.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "exit_codes.h"
#include "pending_outputs.h"

unsigned char image_buffer[kImageBufferSize];
unsigned char otp_buffer[kOtpBufferSize];

int eeprom_data_block_count = 0;
int otp_data_block_count = 0;

namespace {
RefusalHandler refusal_handler = nullptr;

bool fits_in(const unsigned char* position, int64_t count, const unsigned char* begin,
             size_t size) {
  const auto p = reinterpret_cast<uintptr_t>(position);
  const auto b = reinterpret_cast<uintptr_t>(begin);
  // A position past either end belongs to neither buffer; the end itself allows only a count of 0.
  if (p < b || p > b + size) return false;
  // Comparing with the room left, rather than adding count to the position, keeps the sum from
  // wrapping.
  return count >= 0 && static_cast<uint64_t>(count) <= b + size - p;
}
}  // namespace

bool fits_in_buffer(const unsigned char* position, int64_t count) {
  return fits_in(position, count, image_buffer, kImageBufferSize) ||
         fits_in(position, count, otp_buffer, kOtpBufferSize);
}

void set_refusal_handler(RefusalHandler handler) { refusal_handler = handler; }

void refuse_run(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::printf("\n");
  // Flushed first, so the message is out before a handler can leave by an exception.
  std::fflush(stdout);
  platform::DiscardPendingOutputs();
  if (refusal_handler != nullptr) refusal_handler();
  std::exit(kExitFailure);
}
