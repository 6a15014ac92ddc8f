// The compact EPS forms: EPSF-3.0 files whose image data is compressed (RunLength for Level 2,
// Flate with PNG predictors for Level 3) and written as ASCII85, in DeviceGray where every
// pixel is grey and DeviceRGB otherwise.
#ifndef ORVENT_EXPORT_COMPACT_EPS_H
#define ORVENT_EXPORT_COMPACT_EPS_H

#include <DataIO.h>

#include "export/eps_dsc.h"
#include "export/eps_output.h"
#include "export/eps_request.h"

struct PictureGeometry {
  int32 width;
  int32 height;
  uint32 rowBytes;  // of the bitmap stream, at least 4 x width
};

// The source stands at its first pixel, and is read twice: once for the kind of samples, up
// to the first pixel of colour, and once for the samples. B_OK after the whole file; the
// stream's status, or B_ERROR, when a read or a write fails (nothing is written when the
// first look fails), B_NO_MEMORY without memory for the rows.
status_t write_compact_eps(BPositionIO* source, const PictureGeometry& picture,
                           const EpsRequest& request, EpsOutput* output);

#endif
