// The five display devices the add-on asks for, and the interpreter arguments that make each
// of them out of Ghostscript's display device.
#ifndef ORVENT_GSDLL_DEVICE_OPTIONS_H
#define ORVENT_GSDLL_DEVICE_OPTIONS_H

#include <stdint.h>

namespace gsdll {

// The pixel format of the device: bytes blue, green, red, unused; top row first.
constexpr unsigned int kDisplayFormat = 0x10884;

struct DeviceOptions {
  int textAlphaBits;
  int graphicsAlphaBits;
  // The paper of a document that sets no page: one of the names Ghostscript knows.
  const char* paper;
};

// The options of the device that the add-on's "-sDEVICE=" argument names, with the paper its
// "-sPAPERSIZE=" names where that is a paper Ghostscript knows, and Letter otherwise, as gs
// takes an unknown one. False when no device is named or the name is not one of the five.
bool device_options_from(int argc, char* argv[], DeviceOptions* options);

// What the add-on asks of one conversion besides its device, in the words of the gs command
// line: -dFirstPage=N and -dLastPage=N for the pages (a last page not given is the first),
// -rRES for the resolution in dots per inch, -dDEVICEWIDTHPOINTS=W and -dDEVICEHEIGHTPOINTS=H
// for a page the add-on sets (a bounding box), -dFitPage with -gWxH to fit each page into W
// by H pixels, keeping its aspect (gs would centre the page on a device of that size; here
// the picture is the page, scaled: the resolution is chosen for each page the document
// sets). They are fields of the conversion's request, not part of the arguments an
// interpreter starts with.
struct PageRequest {
  int32_t firstPage = 1;
  int32_t lastPage = 1;
  float resolution = 72;
  double pageWidth = 0;  // 0: the document's own page
  double pageHeight = 0;
  int32_t fitWidth = 0;  // 0: not fitted
  int32_t fitHeight = 0;
};

// The request among the add-on's arguments. False when one of them holds no usable value.
bool page_request_from(int argc, char* argv[], PageRequest* request);

constexpr int kMaxGhostscriptArguments = 16;

struct GhostscriptArguments {
  char paper[32];
  char displayFormat[32];
  char textAlphaBits[32];
  char graphicsAlphaBits[32];
  char* argv[kMaxGhostscriptArguments + 1];  // null-terminated
  int argc;
};

// The whole vector handed to Ghostscript. Only the device and the paper, from a table of
// names, come from the add-on's arguments: the resolution and -dSAFER are always these,
// whatever else the add-on passes.
void build_ghostscript_arguments(const DeviceOptions& options, GhostscriptArguments* arguments);

}  // namespace gsdll

#endif
