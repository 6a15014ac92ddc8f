/*
 * Turns a conversion's settings into the argument vector that starts an interpreter.
 * device_argument picks a device text, and build_library_arguments writes that and the other texts
 * into the LibraryArguments struct and points argv at them. The struct must therefore stay in
 * place while argv is in use; a copy of it would still point into the original.
 */
#include "render/device_arguments.h"

#include <stdio.h>
#include <string.h>

#include "gsdll/arguments.h"
#include "render/render_request.h"

namespace {

using namespace gsdll_arguments;

}  // namespace

const char* device_argument(int32 resample, int32 text_only) {
  // At 0, text_only has no effect; any value besides 0 and 2, such as 3, takes the names ending in
  // 4.
  if (resample == 0) return "-sDEVICE=beos";
  if (resample == 2) return text_only != 0 ? "-sDEVICE=bealpht2" : "-sDEVICE=bealpha2";
  return text_only != 0 ? "-sDEVICE=bealpht4" : "-sDEVICE=bealpha4";
}

void build_library_arguments(LibraryArguments* arguments, const char* device, int resolution,
                             const InstanceRequest& request) {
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
  int n = 0;
  argv[n++] = arguments->gs;
  argv[n++] = arguments->device;
  argv[n++] = arguments->xResolution;
  argv[n++] = arguments->yResolution;
  argv[n++] = arguments->noPause;
  argv[n++] = arguments->safer;
  argv[n++] = arguments->quiet;
  int extra = 0;
  // Each call uses up one request slot and one argv slot, so kMostRequestArguments must cover the
  // most calls one request can make: seven, as a fit excludes the resolution.
  auto add = [&](const char* format, auto... values) {
    snprintf(arguments->request[extra], sizeof(arguments->request[extra]), format, values...);
    argv[n++] = arguments->request[extra++];
  };
  if (request.page != 1) {
    add("%s%ld", kFirstPagePrefix, (long)request.page);
    add("%s%ld", kLastPagePrefix, (long)request.page);
  }
  // Both sides must be positive to make a fit, which then displaces the requested resolution; 0 by
  // 300 keeps it.
  bool fitted = request.fitWidth > 0 && request.fitHeight > 0;
  if (!fitted && request.resolution != kDefaultResolution)
    add("%s%.9g", kResolutionPrefix, (double)request.resolution);
  if (request.box != nullptr) {
    add("%s%.9g", kWidthPrefix, request.box->urx - request.box->llx);
    add("%s%.9g", kHeightPrefix, request.box->ury - request.box->lly);
  }
  if (request.paper[0] != '\0' && strcmp(request.paper, kDefaultPaper) != 0)
    add("%s%s", kPaperPrefix, request.paper);
  if (fitted) {
    add("%s", kFitPage);
    add("%s%ldx%ld", kFitSizePrefix, (long)request.fitWidth, (long)request.fitHeight);
  }
  argv[n] = nullptr;
  arguments->argc = n;
}
