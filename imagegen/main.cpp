// romsmith: builds the OTP image and the EEPROM or flash image of a device
// from the code and data files in the working directory.
#include "console.h"
#include "exit_codes.h"
#include "pending_outputs.h"
#include "run.h"

int main(int argc, char* argv[]) {
  // A console that cannot be written fails the run as a lost line does.
  if (!platform::open_closed_standard_streams()) return kExitFailure;
  platform::PrepareOutputSignals();
  return run_romsmith(argc, argv);
}
