// Where each IN of a batch goes: DIR/NAME.EXT, NAME being IN's file name less its extension
// and EXT the type's. Two inputs that would write the same file are caught here, before
// anything runs: the first keeps the name, the later ones are not converted.
#ifndef ORVENT_TOOLS_TRANSLATE_BATCH_NAMES_H
#define ORVENT_TOOLS_TRANSLATE_BATCH_NAMES_H

#include <string>
#include <vector>

#include "options.h"

struct BatchEntry {
  const char* input;
  std::string output;        // empty when IN has no file name to go by
  const char* clash = nullptr;  // the earlier IN that writes the same output, if any
};

// ".png", ".ppm", ".eps" or ".bits", as the options ask.
std::string batch_extension(const Options& options);

std::vector<BatchEntry> plan_batch(const Options& options);

#endif
