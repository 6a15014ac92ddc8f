// One IN into one OUT, as translate IN OUT does it and as each file of a batch is done; what
// goes wrong is said on standard error under the file's name.
#ifndef ORVENT_TOOLS_TRANSLATE_CONVERSION_H
#define ORVENT_TOOLS_TRANSLATE_CONVERSION_H

#include <TranslatorImage.h>

#include "options.h"

bool convert_file(const TranslatorImage& image, const Options& options, const char* inPath,
                  const char* outPath);

#endif
