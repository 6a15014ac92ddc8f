#include "render/device_arguments.h"

#include <stdio.h>
#include <string.h>

const char* device_argument(int32 resample, int32 text_only) {
  if (resample == 0) return "-sDEVICE=beos";
  if (resample == 2) return text_only != 0 ? "-sDEVICE=bealpht2" : "-sDEVICE=bealpha2";
  return text_only != 0 ? "-sDEVICE=bealpht4" : "-sDEVICE=bealpha4";
}

void build_library_arguments(LibraryArguments* arguments, const char* device, int resolution) {
  snprintf(arguments->device, sizeof(arguments->device), "%s", device);
  // The five blanks behind the number are part of the arguments as they have always been.
  snprintf(arguments->xResolution, sizeof(arguments->xResolution),
           "-dDEVICEXRESOLUTION=%d     ", resolution);
  snprintf(arguments->yResolution, sizeof(arguments->yResolution),
           "-dDEVICEYRESOLUTION=%d     ", resolution);
  strcpy(arguments->gs, "gs");
  strcpy(arguments->noPause, "-dNOPAUSE");
  strcpy(arguments->safer, "-dSAFER");
  strcpy(arguments->quiet, "-q");
  char** argv = arguments->argv;
  argv[0] = arguments->gs;
  argv[1] = arguments->device;
  argv[2] = arguments->xResolution;
  argv[3] = arguments->yResolution;
  argv[4] = arguments->noPause;
  argv[5] = arguments->safer;
  argv[6] = arguments->quiet;
  argv[7] = nullptr;
}
