/*
 * Reads the options into one static Settings and, unless they call for an early exit, builds the
 * run's two images front to back: headers, encryption start, code blocks and sched data blocks,
 * then an overflow check. The OTP image is finished, summarized, its key stored and its file
 * written before the main image. Outputs are held pending and committed only when the console took
 * every line; otherwise they are discarded and the run fails.
 */
#include "run.h"

#include "console.h"
#include "exit_codes.h"
#include "image.h"
#include "image_run_files.h"
#include "options.h"
#include "pending_outputs.h"

int run_romsmith(int argc, char* argv[]) {
  static Settings settings;
  const int early_exit = read_options(argc, argv, settings);
  // A console that lost lines makes no finished run; the run's own exit
  // codes stand.
  if (early_exit != kRunImages)
    return early_exit == kExitSuccess && platform::console_write_failed() ? kExitFailure
                                                                          : early_exit;
  start_run_files();
  expect_later_inputs(settings);

  static ImageRun run;
  // Reassigning the static run makes every call, not only the first in a process, start from an
  // empty ImageRun.
  run = ImageRun();
  put_image_headers(settings, run);
  start_image_encryption(settings, run);
  put_code_blocks(settings, run);
  put_sched_data_blocks(settings, run);
  check_image_overflow(run);

  finish_otp_image(settings, run);
  print_otp_summary(settings, run);
  store_otp_key(settings, run);
  write_otp_file(settings, run);

  finish_image(settings, run);
  print_image_summary(settings, run);
  write_image_file(settings, run);
  // Only a run that succeeded replaces its outputs.
  if (platform::console_write_failed()) {
    platform::DiscardPendingOutputs();
    return kExitFailure;
  }
  commit_outputs();
  return kExitSuccess;
}
