// The page that is in, written as a bitmap stream straight from the interpreter's device a
// band of rows at a time, while the instance still holds the page: no bitmap of the whole
// page is made, so a picture costs the same small memory at any size.
#ifndef ORVENT_RENDER_PICTURE_STREAM_H
#define ORVENT_RENDER_PICTURE_STREAM_H

#include "render/conversion_state.h"

// The header, then the rows of g_frame, opaque, to g_out. B_OK once all is written; a band
// that cannot be had fails before anything is written; a failed or short write fails at once
// with the destination's status (B_ERROR for a short one), each after a one-line message.
status_t write_picture_stream(ConversionState* state);

#endif
