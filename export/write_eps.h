// Writing a bitmap stream as an EPSF-2.0 file.
#ifndef ORVENT_EXPORT_WRITE_EPS_H
#define ORVENT_EXPORT_WRITE_EPS_H

#include <DataIO.h>

// B_OK after writing the whole EPS file; B_ERROR when the header cannot be used or the pixels
// end early, the streams' own status when a read or a write fails (a short write is B_ERROR).
// Rewinds the source.
status_t WriteEPS(BPositionIO* source, BPositionIO* destination);

#endif
