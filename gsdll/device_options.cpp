#include "gsdll/device_options.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>

#include "gsdll/arguments.h"
#include "gsdll/limits.h"

namespace gsdll {

namespace {

using namespace gsdll_arguments;

struct NamedDevice {
  const char* name;
  DeviceOptions options;
};

constexpr NamedDevice kDevices[] = {
    {"beos", {1, 1, nullptr}},
    {"bealpha4", {4, 4, nullptr}},
    {"bealpha2", {2, 2, nullptr}},
    {"bealpht4", {4, 1, nullptr}},
    {"bealpht2", {2, 1, nullptr}},
};

// The papers Ghostscript knows by name (its statusdict's page types): only these reach it.
constexpr const char* kPapers[] = {
    kDefaultPaper, "11x17", "a3", "a4", "a4small", "ledger", "legal", "lettersmall", "note",
    "a0", "a1", "a2", "a5", "a6", "a7", "a8", "a9", "a10",
    "isob0", "isob1", "isob2", "isob3", "isob4", "isob5", "isob6",
    "b0", "b1", "b2", "b3", "b4", "b5", "b6",
    "jisb0", "jisb1", "jisb2", "jisb3", "jisb4", "jisb5", "jisb6",
    "c0", "c1", "c2", "c3", "c4", "c5", "c6",
    "archE", "archD", "archC", "archB", "archA", "flsa", "flse", "halfletter", "pa4",
    "hagaki", "ANSI_A", "ANSI_B", "ANSI_C", "ANSI_D", "ANSI_E", "ANSI_F", "tabloid",
};
// kDefaultPaper, first in kPapers, stands where the add-on names none, or one Ghostscript does
// not know.

// One unit of default user space is one device pixel (72 dpi) until the conversion's request
// asks for another resolution (-r here would fix the resolution for good); the page is the
// paper until the document, or the add-on's first line, sets another; the pixel format is
// the bitmaps'. -dFirstPage=1 puts the page-skipping device in place at the start, which
// skips nothing until a conversion asks for a later first page.
const char* const kFixedArguments[] = {
    "gs",
    "-sDEVICE=display",
    "-dDEVICEXRESOLUTION=72",
    "-dDEVICEYRESOLUTION=72",
    "-dSAFER",
    "-dNOPAUSE",
    "-q",
    "-dFirstPage=1",
};

const char* value_after(const char* argument, const char* prefix) {
  size_t length = strlen(prefix);
  return strncmp(argument, prefix, length) == 0 ? argument + length : nullptr;
}

bool read_page(const char* text, int32_t* page) {
  char* end;
  long value = strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > INT32_MAX) return false;
  *page = (int32_t)value;
  return true;
}

// "-r150" or "-r150x150"; one resolution serves both directions.
bool read_resolution(const char* text, float* resolution) {
  char* end;
  double value = strtod(text, &end);
  if (*end == 'x') {
    char* second;
    double other = strtod(end + 1, &second);
    if (second == end + 1 || *second != '\0' || other != value) return false;
    end = second;
  }
  if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0 ||
      value > kHighestResolution)
    return false;
  *resolution = (float)value;
  return true;
}

// "WxH", two whole numbers of pixels.
bool read_fit_size(const char* text, int32_t* width, int32_t* height) {
  char* end;
  long across = strtol(text, &end, 10);
  if (end == text || *end != 'x') return false;
  const char* second = end + 1;
  long down = strtol(second, &end, 10);
  if (end == second || *end != '\0') return false;
  if (across < 1 || down < 1 || across > kLongestSide || down > kLongestSide) return false;
  *width = (int32_t)across;
  *height = (int32_t)down;
  return true;
}

bool read_points(const char* text, double* points) {
  char* end;
  double value = strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0) return false;
  *points = value;
  return true;
}

// The last value of the arguments that start with `prefix`, or null.
const char* last_value(int argc, char* argv[], const char* prefix) {
  const char* value = nullptr;
  for (int i = 0; i < argc; i++)
    if (argv[i] != nullptr)
      if (const char* found = value_after(argv[i], prefix)) value = found;
  return value;
}

const char* known_paper(const char* name) {
  if (name != nullptr)
    for (const char* paper : kPapers)
      if (strcmp(paper, name) == 0) return paper;
  return kDefaultPaper;
}

}  // namespace

bool page_request_from(int argc, char* argv[], PageRequest* request) {
  *request = PageRequest();
  bool lastGiven = false, fitted = false;
  for (int i = 0; i < argc; i++) {
    if (argv[i] == nullptr) continue;
    bool usable = true;
    if (strcmp(argv[i], kFitPage) == 0) {
      fitted = true;
    } else if (const char* size = value_after(argv[i], kFitSizePrefix)) {
      usable = read_fit_size(size, &request->fitWidth, &request->fitHeight);
    } else if (const char* first = value_after(argv[i], kFirstPagePrefix)) {
      usable = read_page(first, &request->firstPage);
    } else if (const char* last = value_after(argv[i], kLastPagePrefix)) {
      usable = read_page(last, &request->lastPage);
      lastGiven = true;
    } else if (const char* resolution = value_after(argv[i], kResolutionPrefix)) {
      usable = read_resolution(resolution, &request->resolution);
    } else if (const char* width = value_after(argv[i], kWidthPrefix)) {
      usable = read_points(width, &request->pageWidth);
    } else if (const char* height = value_after(argv[i], kHeightPrefix)) {
      usable = read_points(height, &request->pageHeight);
    }
    if (!usable) return false;
  }
  if (!lastGiven) request->lastPage = request->firstPage;
  bool pageWhole = (request->pageWidth > 0) == (request->pageHeight > 0);
  // A fit needs both words.
  bool fitWhole = fitted == (request->fitWidth > 0);
  return request->lastPage >= request->firstPage && pageWhole && fitWhole;
}

bool device_options_from(int argc, char* argv[], DeviceOptions* options) {
  if (argv == nullptr || argc <= 0) return false;
  const char* name = last_value(argc, argv, kDevicePrefix);
  if (name == nullptr) return false;
  for (const NamedDevice& device : kDevices) {
    if (strcmp(device.name, name) != 0) continue;
    *options = device.options;
    options->paper = known_paper(last_value(argc, argv, kPaperPrefix));
    return true;
  }
  return false;
}

void build_ghostscript_arguments(const DeviceOptions& options, GhostscriptArguments* arguments) {
  static_assert(sizeof(kFixedArguments) / sizeof(kFixedArguments[0]) + 4 <=
                kMaxGhostscriptArguments);
  snprintf(arguments->displayFormat, sizeof(arguments->displayFormat),
           "-dDisplayFormat=16#%x", kDisplayFormat);
  snprintf(arguments->textAlphaBits, sizeof(arguments->textAlphaBits), "-dTextAlphaBits=%d",
           options.textAlphaBits);
  snprintf(arguments->graphicsAlphaBits, sizeof(arguments->graphicsAlphaBits),
           "-dGraphicsAlphaBits=%d", options.graphicsAlphaBits);
  snprintf(arguments->paper, sizeof(arguments->paper), "%s%s", kPaperPrefix, options.paper);
  int n = 0;
  for (const char* fixed : kFixedArguments) arguments->argv[n++] = const_cast<char*>(fixed);
  arguments->argv[n++] = arguments->paper;
  arguments->argv[n++] = arguments->displayFormat;
  arguments->argv[n++] = arguments->textAlphaBits;
  arguments->argv[n++] = arguments->graphicsAlphaBits;
  arguments->argv[n] = nullptr;
  arguments->argc = n;
}

}  // namespace gsdll
