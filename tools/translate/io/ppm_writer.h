// A bitmap stream written as a binary PPM file (P6, maxval 255), which the netpbm tools read.
// PPM has no transparency: a B_RGBA32 picture is laid over white, as the host's PNG reader
// lays a transparent PNG.
#ifndef ORVENT_TOOLS_TRANSLATE_IO_PPM_WRITER_H
#define ORVENT_TOOLS_TRANSLATE_IO_PPM_WRITER_H

#include <DataIO.h>

#include "io/read_problem.h"
#include "io/stream_picture.h"

// A negative status, with the problem said, when the destination fails.
status_t write_ppm(const StreamPicture& picture, BDataIO* destination, ReadProblem* problem);

#endif
