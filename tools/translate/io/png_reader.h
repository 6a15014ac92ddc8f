// PNG files as the add-on's bitmap stream. Every PNG kind is read (palette, grey, 16-bit,
// interlaced); transparent pixels are laid over white and the result is opaque, since the
// EPS the add-on writes has no transparency and a page is white.
#ifndef ORVENT_TOOLS_TRANSLATE_IO_PNG_READER_H
#define ORVENT_TOOLS_TRANSLATE_IO_PNG_READER_H

#include <DataIO.h>

#include "io/bitmap_image.h"
#include "io/read_problem.h"

// The eight bytes every PNG file begins with.
constexpr size_t kPngSignatureSize = 8;
bool is_png_signature(const uint8* head, size_t size);

// Reads the whole PNG file from the start of the source into image. A negative status, with
// the problem said, for a file that is not a readable PNG or is too large.
status_t read_png(BPositionIO* source, BitmapImage* image, ReadProblem* problem);

#endif
