#include "driver.h"

int main(int argc, char** argv) { return RunAssembler(argc, argv); }
