// Netpbm files as the add-on's bitmap stream, a row at a time, opaque: PPM (binary P6 and
// plain P3), PGM (P5, P2) and PBM (P4, P1), the grey and black-and-white ones as grey pixels.
// Samples of any maxval from 1 to 65535 are scaled to 0..255; the first picture of a file is
// read. A netpbm file tells no resolution.
#ifndef ORVENT_TOOLS_TRANSLATE_IO_PPM_READER_H
#define ORVENT_TOOLS_TRANSLATE_IO_PPM_READER_H

#include <DataIO.h>

#include <memory>

#include "io/bitmap_image.h"
#include "io/picture_rows.h"
#include "io/read_problem.h"

// "P1" to "P6" followed by white space.
constexpr size_t kPpmSignatureSize = 3;
bool is_ppm_signature(const uint8* head, size_t size);

// The rows of the netpbm file that `source` holds from its start; Open refuses, with a
// negative status and the problem said, a file that is not a readable one or is too large.
std::unique_ptr<PictureRows> ppm_rows(BPositionIO* source);

// The whole file into image.
status_t read_ppm(BPositionIO* source, BitmapImage* image, ReadProblem* problem);

#endif
