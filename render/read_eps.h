// Rendering a PostScript, EPS or PDF document into a bitmap stream through Ghostscript.
#ifndef ORVENT_RENDER_READ_EPS_H
#define ORVENT_RENDER_READ_EPS_H

#include <DataIO.h>

// B_OK once the bitmap stream is written; B_ERROR when the interpreter cannot start, reports
// no size, the document gives no usable picture or the interpreter is lost; B_TIMED_OUT when
// the document runs past the library's time limit; B_NO_MEMORY when its buffers cannot be
// had; otherwise the destination's negative status. Rewinds the source itself. Conversions
// from several threads take turns.
status_t ReadEPS(BPositionIO* source, BPositionIO* destination);

// The device argument for the two anti-aliasing settings, "-sDEVICE=beos" and its kin.
const char* device_argument(int32 resample, int32 text_only);

#endif
