#include <string.h>

#include <Font.h>

#include "font_engine.h"

namespace {

// The platform drew its panels in a 10-point plain and a 12-point bold face; at one pixel a
// point these fit a 16-pixel line pitch.
constexpr BFont kPlainFont("DejaVu Sans", "Book", 10);
constexpr BFont kBoldFont("DejaVu Sans", "Bold", 12);

}  // namespace

const BFont* be_plain_font = &kPlainFont;
const BFont* be_bold_font = &kBoldFont;

BFont::BFont() : BFont(kPlainFont) {}

BFont::BFont(const BFont* font) : BFont(font != nullptr ? *font : kPlainFont) {}

void BFont::CopyFrom(const BFont& other, uint32 mask) {
  if (mask & B_FONT_FAMILY_AND_STYLE) {
    fFamily = other.fFamily;
    fStyle = other.fStyle;
  }
  if (mask & B_FONT_SIZE) fSize = other.fSize;
}

float BFont::StringWidth(const char* text) const { return font_string_width(*this, text); }

void BFont::GetHeight(font_height* height) const { font_get_height(*this, height); }

bool BFont::operator==(const BFont& other) const {
  return strcmp(fFamily, other.fFamily) == 0 && strcmp(fStyle, other.fStyle) == 0 &&
         fSize == other.fSize;
}
