// A bitmap stream written as a PNG file: RGB, or RGBA for a B_RGBA32 stream, 8 bits a sample,
// in sRGB (as Ghostscript renders), with a pHYs chunk where the picture's resolution is known.
#ifndef ORVENT_TOOLS_TRANSLATE_IO_PNG_WRITER_H
#define ORVENT_TOOLS_TRANSLATE_IO_PNG_WRITER_H

#include <DataIO.h>

#include "io/read_problem.h"
#include "io/stream_picture.h"

// A negative status, with the problem said, when the destination fails.
status_t write_png(const StreamPicture& picture, BDataIO* destination, ReadProblem* problem);

#endif
