// PPM files (binary P6 and plain P3) as the add-on's bitmap stream, opaque. Samples of any
// maxval from 1 to 65535 are scaled to 0..255; the first picture of a file is read.
#ifndef ORVENT_TOOLS_TRANSLATE_IO_PPM_READER_H
#define ORVENT_TOOLS_TRANSLATE_IO_PPM_READER_H

#include <DataIO.h>

#include "io/bitmap_image.h"
#include "io/read_problem.h"

// "P6" or "P3" followed by white space.
constexpr size_t kPpmSignatureSize = 3;
bool is_ppm_signature(const uint8* head, size_t size);

// Reads the PPM file from the start of the source into image. A negative status, with the
// problem said, for a file that is not a readable PPM or is too large.
status_t read_ppm(BPositionIO* source, BitmapImage* image, ReadProblem* problem);

#endif
