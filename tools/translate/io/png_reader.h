// PNG files as the add-on's bitmap stream, a row at a time. Every PNG kind is read (palette,
// grey, 16-bit, interlaced); transparent pixels are laid over white and the result is opaque,
// since the EPS the add-on writes has no transparency and a page is white. A pHYs chunk of
// the same resolution across and down gives the picture's resolution.
#ifndef ORVENT_TOOLS_TRANSLATE_IO_PNG_READER_H
#define ORVENT_TOOLS_TRANSLATE_IO_PNG_READER_H

#include <DataIO.h>

#include <memory>

#include "io/bitmap_image.h"
#include "io/picture_rows.h"
#include "io/read_problem.h"

// The eight bytes every PNG file begins with.
constexpr size_t kPngSignatureSize = 8;
bool is_png_signature(const uint8* head, size_t size);

// The rows of the PNG file that `source` holds from its start; Open refuses, with a negative
// status and the problem said, a file that is not a readable PNG or is too large.
std::unique_ptr<PictureRows> png_rows(BPositionIO* source);

// The whole PNG file into image.
status_t read_png(BPositionIO* source, BitmapImage* image, ReadProblem* problem);

#endif
