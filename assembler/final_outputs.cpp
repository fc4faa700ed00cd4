/*
 * Checks name against each final output in creation order and returns the first one it leads to.
 */
#include "final_outputs.h"

#include "output_place.h"

const char* FinalOutputTakenBy(const char* name) {
  for (const char* output : kFinalOutputNames)
    if (platform::LeadToOneFile(name, output)) return output;
  return nullptr;
}
