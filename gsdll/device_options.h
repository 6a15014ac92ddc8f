// The five display devices the add-on asks for, and the interpreter arguments that make each
// of them out of Ghostscript's display device.
#ifndef ORVENT_GSDLL_DEVICE_OPTIONS_H
#define ORVENT_GSDLL_DEVICE_OPTIONS_H

namespace gsdll {

// The pixel format of the device: bytes blue, green, red, unused; top row first.
constexpr unsigned int kDisplayFormat = 0x10884;

struct DeviceOptions {
  int textAlphaBits;
  int graphicsAlphaBits;
};

// The options of the device that the add-on's "-sDEVICE=" argument names. False when none
// is named or the name is not one of the five.
bool device_options_from(int argc, char* argv[], DeviceOptions* options);

constexpr int kMaxGhostscriptArguments = 16;

struct GhostscriptArguments {
  char displayFormat[32];
  char textAlphaBits[32];
  char graphicsAlphaBits[32];
  char* argv[kMaxGhostscriptArguments + 1];  // null-terminated
  int argc;
};

// The whole vector handed to Ghostscript. Only the device comes from the add-on's arguments:
// the page, the resolution and -dSAFER are always these, whatever else the add-on passes.
void build_ghostscript_arguments(const DeviceOptions& options, GhostscriptArguments* arguments);

}  // namespace gsdll

#endif
