// The argument vectors that start an interpreter instance.
#ifndef ORVENT_RENDER_DEVICE_ARGUMENTS_H
#define ORVENT_RENDER_DEVICE_ARGUMENTS_H

#include <SupportDefs.h>

enum {
  kLibraryArgumentCount = 7,
};

// The vector that starts an instance through the library; it takes char*, so the vector
// holds copies of its texts.
struct LibraryArguments {
  char device[32];
  char xResolution[32];
  char yResolution[32];
  char gs[3], noPause[10], safer[8], quiet[3];
  char* argv[kLibraryArgumentCount + 1];
};

// "gs", the device, the resolution in both directions, "-dNOPAUSE", "-dSAFER", "-q", NULL.
void build_library_arguments(LibraryArguments* arguments, const char* device, int resolution);

// The device argument for the two anti-aliasing settings, "-sDEVICE=beos" and its kin.
const char* device_argument(int32 resample, int32 text_only);

#endif
