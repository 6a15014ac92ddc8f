// OUT written as PNG: the add-on writes its bitmap stream into memory, and the host encodes
// that into OUT once the add-on is done.
#ifndef ORVENT_TOOLS_TRANSLATE_PNG_OUTPUT_H
#define ORVENT_TOOLS_TRANSLATE_PNG_OUTPUT_H

#include <DataIO.h>

#include "io/read_problem.h"

// A negative status, with the problem said, when the captured stream is not a picture or the
// destination fails.
status_t encode_png(const BMallocIO& captured, BDataIO* destination, ReadProblem* problem);

#endif
