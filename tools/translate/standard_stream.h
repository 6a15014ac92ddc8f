// "-" as IN stands for standard input and as OUT for standard output, as in other converters.
#ifndef ORVENT_TOOLS_TRANSLATE_STANDARD_STREAM_H
#define ORVENT_TOOLS_TRANSLATE_STANDARD_STREAM_H

#include <string.h>

constexpr char kStandardStream[] = "-";

inline bool is_standard_stream(const char* path) { return strcmp(path, kStandardStream) == 0; }

#endif
