#include "console.h"
#include "diagnostics.h"
#include "driver.h"
#include "pending_outputs.h"

int main(int argc, char** argv) {
  // A console that cannot be written fails the run as a lost line does.
  if (!platform::open_closed_standard_streams()) FatalError(fatalCreateLogFile);
  platform::PrepareOutputSignals();
  return RunAssembler(argc, argv);
}
