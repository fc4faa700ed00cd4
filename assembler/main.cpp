#include "driver.h"
#include "pending_outputs.h"

int main(int argc, char** argv) {
  platform::PrepareOutputSignals();
  return RunAssembler(argc, argv);
}
