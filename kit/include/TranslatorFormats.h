// The bitmap stream: the Translation Kit's common picture format.
#ifndef KIT_TRANSLATOR_FORMATS_H
#define KIT_TRANSLATOR_FORMATS_H

#include <GraphicsDefs.h>
#include <Rect.h>

enum {
  B_TRANSLATOR_BITMAP = 'bits',
};

// The 32-byte header in front of the pixels. On a stream every field is big-endian.
struct TranslatorBitmap {
  uint32 magic;
  BRect bounds;
  uint32 rowBytes;
  color_space colors;
  uint32 dataSize;
};

static_assert(sizeof(TranslatorBitmap) == 32);
static_assert(offsetof(TranslatorBitmap, bounds) == 4);
static_assert(offsetof(TranslatorBitmap, rowBytes) == 20);
static_assert(offsetof(TranslatorBitmap, colors) == 24);
static_assert(offsetof(TranslatorBitmap, dataSize) == 28);

#endif
