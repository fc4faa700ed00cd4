// The data blocks of sched.rom.
#pragma once

// Where the next finished data block goes.
enum SchedMode : int {
  kSchedToImage = 0,
  kSchedOtpFirst = 1,      // the OTP image until the image holds a data block ("otpdata", -p)
  kSchedToOtp = 2,         // the OTP image
  kSchedOtpThisBlock = 3,  // "eepdata": this block still to the OTP image, the next to the image
};

// Loads the memory variable table, then writes the data blocks of file_name
// at the two cursors (starting in the given sched mode) and moves them;
// raises the two data block counts.
void read_sched_blocks(const char* file_name, int sched_mode, unsigned char*& otp_cursor,
                       unsigned char*& image_cursor);
