// romsmith: builds the OTP image and the EEPROM or flash image of a device
// from the code and data files in the working directory.
#include "pending_outputs.h"
#include "run.h"

int main(int argc, char* argv[]) {
  platform::PrepareOutputSignals();
  return run_romsmith(argc, argv);
}
