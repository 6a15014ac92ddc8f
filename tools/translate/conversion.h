// One IN into one OUT, or into one OUT for each page, as translate IN OUT does it and as each
// file of a batch is done; what goes wrong is said on standard error under the file's name.
#ifndef ORVENT_TOOLS_TRANSLATE_CONVERSION_H
#define ORVENT_TOOLS_TRANSLATE_CONVERSION_H

#include <TranslatorImage.h>

#include <string>

#include "options.h"

struct ConversionResult {
  bool succeeded = false;
  int32 pages = 0;  // the files written
};

ConversionResult convert_file(const TranslatorImage& image, const Options& options,
                              const char* inPath, const char* outPath);

// Where page `page` of `count` goes with --all-pages, as pdftoppm names its pages: OUT with
// "-N" before its extension, N zero-padded to as many digits as the count has.
std::string page_path(const std::string& outPath, int32 page, int32 count);

#endif
