// OUT written by the host from the add-on's bitmap: the add-on writes its bitmap stream into
// memory, and the host encodes that into OUT once the add-on is done.
#ifndef ORVENT_TOOLS_TRANSLATE_PICTURE_OUTPUT_H
#define ORVENT_TOOLS_TRANSLATE_PICTURE_OUTPUT_H

#include <DataIO.h>

#include "io/read_problem.h"
#include "output_kinds.h"

// A negative status, with the problem said, when the captured stream is not a picture or the
// destination fails. `encoding` is the PNG or PPM one; a PNG tells `resolution` (dots per
// inch) where it is above 0, and a PPM has no room for one.
status_t encode_picture(Encoding encoding, const BMallocIO& captured, float resolution,
                        BDataIO* destination, ReadProblem* problem);

#endif
