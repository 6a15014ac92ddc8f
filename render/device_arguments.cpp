#include "render/device_arguments.h"

#include <stdio.h>
#include <string.h>

void build_interpreter_arguments(InterpreterArguments* arguments, const char* device,
                                 int resolution) {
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
