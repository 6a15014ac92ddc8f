// The argument vectors that start an interpreter instance.
#ifndef ORVENT_RENDER_DEVICE_ARGUMENTS_H
#define ORVENT_RENDER_DEVICE_ARGUMENTS_H

#include <SupportDefs.h>

#include "render/document_header.h"

// What a conversion asks of its instance beyond the device, in the words of the gs command
// line; an argument is given only where it differs from the interpreter's own default
// (page 1, 72 dots per inch, the document's page, Letter for a document that sets none).
struct InstanceRequest {
  int32 page = 1;
  float resolution = 72;
  const BoundingBox* box = nullptr;  // the page is the box, where one is given
  const char* paper = "";            // the paper of a document that sets none; "": Letter
  int32 fitWidth = 0;                // the rectangle each page is fitted into; 0: none, the
  int32 fitHeight = 0;               // resolution stands
};

enum {
  kLibraryArgumentCount = 7,  // without a request
  kMostRequestArguments = 8,
};

// The vector that starts an instance through the library; it takes char*, so the vector
// holds copies of its texts.
struct LibraryArguments {
  char device[32];
  char xResolution[32];
  char yResolution[32];
  char gs[3], noPause[10], safer[8], quiet[3];
  char request[kMostRequestArguments][48];
  char* argv[kLibraryArgumentCount + kMostRequestArguments + 1];
  int argc;
};

// "gs", the device, the resolution in both directions, "-dNOPAUSE", "-dSAFER", "-q", then
// what the request asks (-dFirstPage=N -dLastPage=N, -rRES, -dDEVICEWIDTHPOINTS=W
// -dDEVICEHEIGHTPOINTS=H, -sPAPERSIZE=NAME, -dFitPage -gWxH), NULL.
void build_library_arguments(LibraryArguments* arguments, const char* device, int resolution,
                             const InstanceRequest& request = InstanceRequest());

// The device argument for the two anti-aliasing settings, "-sDEVICE=beos" and its kin.
const char* device_argument(int32 resample, int32 text_only);

#endif
