// The two image buffers of a run, the data block counts, and the way a run
// is refused once it has started to write.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kImageBufferSize = 0x8000000;  // 128 MiB
constexpr size_t kOtpBufferSize = 20480;

// Static and zero at start: memory in use follows the image actually built.
extern unsigned char image_buffer[kImageBufferSize];
extern unsigned char otp_buffer[kOtpBufferSize];

extern int eeprom_data_block_count;
extern int otp_data_block_count;

// True when the count bytes from position on lie inside the image buffer or
// inside the OTP buffer (the one position lies in). Every reader asks this
// before it writes a block whose size comes from its input.
bool fits_in_buffer(const unsigned char* position, int64_t count);

// Prints the message as one line on standard output, removes the temporary
// files of the outputs written so far (every earlier output stays as it
// was) and ends the run with exit code 1.
[[noreturn]] void refuse_run(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A harness that runs the readers many times in one process (a fuzzer)
// replaces the end of the process by a handler that leaves by an exception.
// A handler that returns still ends the process; nullptr restores the exit.
using RefusalHandler = void (*)();
void set_refusal_handler(RefusalHandler handler);
