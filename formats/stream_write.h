// Writing to a destination stream so that a failed write is never taken for a finished one.
#ifndef ORVENT_FORMATS_STREAM_WRITE_H
#define ORVENT_FORMATS_STREAM_WRITE_H

#include <DataIO.h>

// B_OK once all `size` bytes are written; the stream's own status when it fails, B_ERROR when
// it takes fewer bytes than asked.
status_t write_exactly(BDataIO* destination, const void* buffer, size_t size);

#endif
