#include "gsdll/device_options.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>

namespace gsdll {

namespace {

constexpr char kDevicePrefix[] = "-sDEVICE=";
constexpr char kFirstPagePrefix[] = "-dFirstPage=";
constexpr char kLastPagePrefix[] = "-dLastPage=";
constexpr char kResolutionPrefix[] = "-r";
constexpr char kWidthPrefix[] = "-dDEVICEWIDTHPOINTS=";
constexpr char kHeightPrefix[] = "-dDEVICEHEIGHTPOINTS=";
// As the add-on's renderer bounds them.
constexpr float kHighestResolution = 100000;

struct NamedDevice {
  const char* name;
  DeviceOptions options;
};

constexpr NamedDevice kDevices[] = {
    {"beos", {1, 1}},
    {"bealpha4", {4, 4}},
    {"bealpha2", {2, 2}},
    {"bealpht4", {4, 1}},
    {"bealpht2", {2, 1}},
};

// One unit of default user space is one device pixel (72 dpi) until the conversion's request
// asks for another resolution (-r here would fix the resolution for good); the page is letter
// until the document, or the add-on's first line, sets another; the pixel format is the
// bitmaps'. -dFirstPage=1 puts the page-skipping device in place at the start, which skips
// nothing until a conversion asks for a later first page.
const char* const kFixedArguments[] = {
    "gs",
    "-sDEVICE=display",
    "-dDEVICEXRESOLUTION=72",
    "-dDEVICEYRESOLUTION=72",
    "-sPAPERSIZE=letter",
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

bool read_points(const char* text, double* points) {
  char* end;
  double value = strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0) return false;
  *points = value;
  return true;
}

}  // namespace

bool page_request_from(int argc, char* argv[], PageRequest* request) {
  *request = PageRequest();
  bool lastGiven = false;
  for (int i = 0; i < argc; i++) {
    if (argv[i] == nullptr) continue;
    bool usable = true;
    if (const char* first = value_after(argv[i], kFirstPagePrefix)) {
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
  return request->lastPage >= request->firstPage && pageWhole;
}

bool device_options_from(int argc, char* argv[], DeviceOptions* options) {
  if (argv == nullptr || argc <= 0) return false;
  const char* name = nullptr;
  for (int i = 0; i < argc; i++)
    if (argv[i] != nullptr && strncmp(argv[i], kDevicePrefix, sizeof(kDevicePrefix) - 1) == 0)
      name = argv[i] + sizeof(kDevicePrefix) - 1;
  if (name == nullptr) return false;
  for (const NamedDevice& device : kDevices) {
    if (strcmp(device.name, name) != 0) continue;
    *options = device.options;
    return true;
  }
  return false;
}

void build_ghostscript_arguments(const DeviceOptions& options, GhostscriptArguments* arguments) {
  static_assert(sizeof(kFixedArguments) / sizeof(kFixedArguments[0]) + 3 <=
                kMaxGhostscriptArguments);
  snprintf(arguments->displayFormat, sizeof(arguments->displayFormat),
           "-dDisplayFormat=16#%x", kDisplayFormat);
  snprintf(arguments->textAlphaBits, sizeof(arguments->textAlphaBits), "-dTextAlphaBits=%d",
           options.textAlphaBits);
  snprintf(arguments->graphicsAlphaBits, sizeof(arguments->graphicsAlphaBits),
           "-dGraphicsAlphaBits=%d", options.graphicsAlphaBits);
  int n = 0;
  for (const char* fixed : kFixedArguments) arguments->argv[n++] = const_cast<char*>(fixed);
  arguments->argv[n++] = arguments->displayFormat;
  arguments->argv[n++] = arguments->textAlphaBits;
  arguments->argv[n++] = arguments->graphicsAlphaBits;
  arguments->argv[n] = nullptr;
  arguments->argc = n;
}

}  // namespace gsdll
