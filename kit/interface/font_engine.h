// Text through FreeType, with the faces that fontconfig finds. One cache of faces for the
// process; every call takes its lock, since a FreeType face serves one thread at a time.
#ifndef KIT_INTERFACE_FONT_ENGINE_H
#define KIT_INTERFACE_FONT_ENGINE_H

#include <functional>

#include <Font.h>
#include <Point.h>

// Called for each pixel the text covers, with its coverage from 1 to 255.
typedef std::function<void(int32 x, int32 y, uint8 coverage)> GlyphPixelPainter;

float font_string_width(const BFont& font, const char* text);
void font_get_height(const BFont& font, font_height* height);
// Paints the UTF-8 text with the baseline starting at `origin`. B_ENTRY_NOT_FOUND when no face
// can be found for the font.
status_t font_render(const BFont& font, const char* text, BPoint origin,
                     const GlyphPixelPainter& paint);

#endif
