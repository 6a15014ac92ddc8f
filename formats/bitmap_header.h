// The bitmap stream header's byte order: big-endian on the stream, host order in memory.
#ifndef ORVENT_FORMATS_BITMAP_HEADER_H
#define ORVENT_FORMATS_BITMAP_HEADER_H

#include <TranslatorFormats.h>

enum {
  kBitmapHeaderSize = sizeof(TranslatorBitmap),
};

void bitmap_header_to_stream(TranslatorBitmap* header);
void bitmap_header_from_stream(TranslatorBitmap* header);

#endif
