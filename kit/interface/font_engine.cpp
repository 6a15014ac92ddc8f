/*
 * Measures and renders text with FreeType, using fontconfig to find the font files. Each public
 * function locks the one cache, gets a face at the right size from face_for and, for text, runs
 * walk_glyphs over it. The lock is held to the end because a face carries its current size and
 * glyph, which the next call changes. Without a face, widths are 0, heights are estimated and
 * rendering fails.
 */
#include "font_engine.h"

#include <math.h>
#include <string.h>

#include <map>
#include <mutex>
#include <string>

#include "font_calls.h"

namespace {

constexpr uint32 kReplacementCharacter = 0xFFFD;

struct FontCache {
  std::mutex mutex;
  bool started = false;
  // Stays null when starting failed, and every font then has no face.
  FT_Library library = nullptr;
  std::map<std::string, FT_Face> faces;  // by "family/style"; null where none was found
};

FontCache& font_cache() {
  static FontCache cache;
  return cache;
}

// The file of the face fontconfig picks for the family and style, or "" without one.
std::string find_face_file(const char* family, const char* style, int* index) {
  std::string path;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return path;
  FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)family);
  FcPatternAddString(pattern, FC_STYLE, (const FcChar8*)style);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    // The file name belongs to the match, so it is copied before the match is destroyed.
    path = (const char*)file;
    if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
  }
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return path;
}

// The face at the font's pixel size; called with the cache locked.
FT_Face face_for(FontCache& cache, const BFont& font) {
  if (!cache.started) {
    // Set before the attempt, so a failed start is not tried again.
    cache.started = true;
    // The order matters: the later calls go through pointers that font_calls_ready fills in.
    if (!font_calls_ready() || FcInit() == FcFalse || FT_Init_FreeType(&cache.library) != 0)
      cache.library = nullptr;
  }
  if (cache.library == nullptr) return nullptr;
  std::string key = std::string(font.Family()) + "/" + font.Style();
  auto found = cache.faces.find(key);
  FT_Face face = nullptr;
  if (found != cache.faces.end()) {
    face = found->second;
  } else {
    int index = 0;
    std::string file = find_face_file(font.Family(), font.Style(), &index);
    if (file.empty() || FT_New_Face(cache.library, file.c_str(), index, &face) != 0)
      face = nullptr;
    // A failure is stored as null too, which saves searching for the same font at each call.
    cache.faces[key] = face;
  }
  if (face == nullptr) return nullptr;
  // Sizes share one face per family and style, so the size is set at each call. It is rounded to
  // whole pixels and is at least 1: 10.5 gives 11, and 0.4 gives 1.
  FT_UInt pixels = (FT_UInt)lroundf(font.Size() > 1 ? font.Size() : 1);
  if (FT_Set_Pixel_Sizes(face, 0, pixels) != 0) return nullptr;
  return face;
}

// The next code point of a UTF-8 string; a malformed sequence gives one replacement character
// for its first byte.
uint32 next_code_point(const unsigned char** text) {
  const unsigned char* s = *text;
  uint32 c = s[0];
  // The leading bits of the first byte give the length; 0 marks a byte that cannot start a
  // sequence.
  int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (length == 0) {
    *text = s + 1;
    return kReplacementCharacter;
  }
  if (length == 1) {
    *text = s + 1;
    return c;
  }
  // Keeps the payload bits of the first byte. For the bytes C3 A9 the length is 2 and the mask 1F,
  // leaving 3; the next byte adds 29, giving E9.
  uint32 code = c & (0x7f >> length);
  for (int i = 1; i < length; i++) {
    // The closing NUL fails this test as well, so a sequence cut short does not read past the end
    // of the string.
    if ((s[i] & 0xc0) != 0x80) {
      *text = s + 1;
      return kReplacementCharacter;
    }
    code = code << 6 | (s[i] & 0x3f);
  }
  *text = s + length;
  return code;
}

// Walks the text glyph by glyph, with the pen in 26.6 pixels from the start; `glyph` is called
// after each glyph is loaded (rendered when `render`), before the pen moves on.
template <typename Visit>
void walk_glyphs(FT_Face face, const char* text, bool render, Visit glyph) {
  FT_Pos pen = 0;
  FT_UInt previous = 0;
  const unsigned char* cursor = (const unsigned char*)text;
  while (*cursor != '\0') {
    FT_UInt index = FT_Get_Char_Index(face, next_code_point(&cursor));
    // Index 0 means the face lacks the character, and no kerning is applied next to it.
    if (previous != 0 && index != 0 && FT_HAS_KERNING(face)) {
      FT_Vector kerning;
      if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kerning) == 0)
        pen += kerning.x;
    }
    // A glyph that fails to load is skipped: it adds no advance and does not count as the previous
    // one.
    if (FT_Load_Glyph(face, index, render ? FT_LOAD_RENDER : FT_LOAD_DEFAULT) != 0) continue;
    glyph(pen, face->glyph);
    pen += face->glyph->advance.x;
    previous = index;
  }
  // The last call has no glyph and carries the final pen position, which is the width of the text.
  glyph(pen, nullptr);
}

}  // namespace

float font_string_width(const BFont& font, const char* text) {
  if (text == nullptr) return 0;
  FontCache& cache = font_cache();
  std::lock_guard<std::mutex> hold(cache.mutex);
  FT_Face face = face_for(cache, font);
  if (face == nullptr) return 0;
  FT_Pos width = 0;
  walk_glyphs(face, text, false, [&](FT_Pos pen, FT_GlyphSlot slot) {
    if (slot == nullptr) width = pen;
  });
  return width / 64.0f;
}

void font_get_height(const BFont& font, font_height* height) {
  if (height == nullptr) return;
  FontCache& cache = font_cache();
  std::lock_guard<std::mutex> hold(cache.mutex);
  FT_Face face = face_for(cache, font);
  if (face == nullptr) {
    *height = {font.Size() * 0.8f, font.Size() * 0.2f, 0};
    return;
  }
  const FT_Size_Metrics& metrics = face->size->metrics;
  height->ascent = metrics.ascender / 64.0f;
  // FreeType counts the descender as negative below the baseline; font_height wants it positive.
  height->descent = -metrics.descender / 64.0f;
  height->leading = (metrics.height - metrics.ascender + metrics.descender) / 64.0f;
}

// Calls paint for each pixel with some coverage, passing its column, row and coverage. This
// happens with the cache locked, so paint must not measure or render text itself: the mutex is not
// recursive and the thread would deadlock.
status_t font_render(const BFont& font, const char* text, BPoint origin,
                     const GlyphPixelPainter& paint) {
  if (text == nullptr) return B_BAD_VALUE;
  FontCache& cache = font_cache();
  std::lock_guard<std::mutex> hold(cache.mutex);
  FT_Face face = face_for(cache, font);
  if (face == nullptr) return B_ENTRY_NOT_FOUND;
  int32 baseline = (int32)floorf(origin.y + 0.5f);
  FT_Pos start = (FT_Pos)lroundf(origin.x * 64);
  walk_glyphs(face, text, true, [&](FT_Pos pen, FT_GlyphSlot slot) {
    // Passes over the closing call and any glyph that is not 8-bit grey; the pen still moves past
    // such a glyph.
    if (slot == nullptr || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Adding 32, half a pixel in 26.6, rounds to the nearest column: 740 is 11.56 pixels and gives
    // 12. The glyph's own left offset is added after that.
    int32 left = (int32)((start + pen + 32) >> 6) + slot->bitmap_left;
    int32 top = baseline - slot->bitmap_top;
    for (uint32 row = 0; row < bitmap.rows; row++) {
      // The pitch may be negative in FreeType, so the row offset is worked out signed.
      const unsigned char* line = bitmap.buffer + (ptrdiff_t)row * bitmap.pitch;
      for (uint32 column = 0; column < bitmap.width; column++)
        if (line[column] != 0) paint(left + (int32)column, top + (int32)row, line[column]);
    }
  });
  return B_OK;
}
