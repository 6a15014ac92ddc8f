// The argument vectors that start an interpreter instance.
#ifndef ORVENT_RENDER_DEVICE_ARGUMENTS_H
#define ORVENT_RENDER_DEVICE_ARGUMENTS_H

enum {
  kInterpreterArgumentCount = 7,
};

// The library takes char*, so the vector holds copies of its texts.
struct InterpreterArguments {
  char device[32];
  char xResolution[32];
  char yResolution[32];
  char gs[3], noPause[10], safer[8], quiet[3];
  char* argv[kInterpreterArgumentCount + 1];
};

// "gs", the device, the resolution in both directions, "-dNOPAUSE", "-dSAFER", "-q", NULL.
void build_interpreter_arguments(InterpreterArguments* arguments, const char* device,
                                 int resolution);

#endif
