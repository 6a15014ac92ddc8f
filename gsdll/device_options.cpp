#include "gsdll/device_options.h"

#include <stdio.h>
#include <string.h>

namespace gsdll {

namespace {

constexpr char kDevicePrefix[] = "-sDEVICE=";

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

// One unit of default user space is one device pixel (72 dpi) until the add-on's first line
// asks for another resolution (-r would fix the resolution for good); the page is letter until
// the document, or that line, sets another; the pixel format is the bitmaps'.
const char* const kFixedArguments[] = {
    "gs",
    "-sDEVICE=display",
    "-dDEVICEXRESOLUTION=72",
    "-dDEVICEYRESOLUTION=72",
    "-sPAPERSIZE=letter",
    "-dSAFER",
    "-dNOPAUSE",
    "-q",
};

}  // namespace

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
