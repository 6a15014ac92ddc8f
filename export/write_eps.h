// Writing a bitmap stream as an EPSF-2.0 file.
#ifndef ORVENT_EXPORT_WRITE_EPS_H
#define ORVENT_EXPORT_WRITE_EPS_H

#include <DataIO.h>

// B_OK after writing the EPS file, B_ERROR when the header cannot be used; rewinds the source.
status_t WriteEPS(BPositionIO* source, BPositionIO* destination);

#endif
