// What a batch converts and where each goes. A directory among the INs stands for the files
// directly in it, in name order (hidden ones and subdirectories left out). Each IN goes to
// DIR/NAME.EXT, NAME being IN's file name less its extension and EXT the type's. Two inputs
// that would write the same file are caught here, before anything runs: the first keeps the
// name, the later ones are not converted.
#ifndef ORVENT_TOOLS_TRANSLATE_BATCH_NAMES_H
#define ORVENT_TOOLS_TRANSLATE_BATCH_NAMES_H

#include <string>
#include <vector>

#include "options.h"

struct BatchEntry {
  std::string input;
  std::string output;
  std::string refusal;  // why the entry is not converted at all, or empty
};

// ".png", ".ppm", ".eps" or ".bits", as the options ask.
std::string batch_extension(const Options& options);

std::vector<BatchEntry> plan_batch(const Options& options);

#endif
