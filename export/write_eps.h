// Writing a bitmap stream as an EPSF-2.0 file.
#ifndef ORVENT_EXPORT_WRITE_EPS_H
#define ORVENT_EXPORT_WRITE_EPS_H

#include <DataIO.h>

// B_OK after writing the whole EPS file. B_ERROR when the header cannot be used (nothing is
// written then) or the pixels end early; a failed read or write ends the writing with the
// stream's own status, a short write with B_ERROR. Rewinds the source.
status_t WriteEPS(BPositionIO* source, BPositionIO* destination);

#endif
