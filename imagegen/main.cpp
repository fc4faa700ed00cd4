// romsmith: builds the OTP image and the EEPROM or flash image of a device
// from the code and data files in the working directory.
#include "image.h"
#include "options.h"

int main(int argc, char* argv[]) {
  static Settings settings;
  const int early_exit = read_options(argc, argv, settings);
  if (early_exit != kRunImages) return early_exit;

  static ImageRun run;
  put_image_headers(settings, run);
  start_image_encryption(settings, run);
  put_code_blocks(settings, run);
  put_sched_data_blocks(settings, run);
  check_image_overflow(run);

  finish_otp_image(settings, run);
  print_otp_summary(settings, run);
  store_otp_key(settings);
  write_otp_file(settings, run);

  finish_image(settings, run);
  print_image_summary(settings, run);
  write_image_file(settings, run);
  return 0;
}
