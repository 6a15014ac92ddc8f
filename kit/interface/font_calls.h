// The FreeType and fontconfig functions the font engine calls, looked up the first time text
// is measured or drawn. The engine includes this header instead of the libraries' own: the
// names below then stand for the looked-up functions. Nothing may call them before
// font_calls_ready() has answered true.
#ifndef KIT_INTERFACE_FONT_CALLS_H
#define KIT_INTERFACE_FONT_CALLS_H

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "library_calls.h"

#define KIT_FREETYPE_CALLS(CALL)                                                            \
  CALL(FT_Get_Char_Index) CALL(FT_Get_Kerning) CALL(FT_Init_FreeType) CALL(FT_Load_Glyph)  \
  CALL(FT_New_Face) CALL(FT_Set_Pixel_Sizes)
#define KIT_FONTCONFIG_CALLS(CALL)                                                          \
  CALL(FcConfigSubstitute) CALL(FcDefaultSubstitute) CALL(FcFontMatch) CALL(FcInit)         \
  CALL(FcPatternAddString) CALL(FcPatternCreate) CALL(FcPatternDestroy)                     \
  CALL(FcPatternGetInteger) CALL(FcPatternGetString)

struct FontCalls {
  KIT_FREETYPE_CALLS(KIT_CALL_MEMBER)
  KIT_FONTCONFIG_CALLS(KIT_CALL_MEMBER)
};

extern FontCalls kit_font_calls __attribute__((visibility("hidden")));

// Loads FreeType, fontconfig and their functions, once; false when that cannot be done.
bool font_calls_ready() __attribute__((visibility("hidden")));

#ifndef KIT_FONT_CALLS_DEFINITION
#define FT_Get_Char_Index kit_font_calls.FT_Get_Char_Index
#define FT_Get_Kerning kit_font_calls.FT_Get_Kerning
#define FT_Init_FreeType kit_font_calls.FT_Init_FreeType
#define FT_Load_Glyph kit_font_calls.FT_Load_Glyph
#define FT_New_Face kit_font_calls.FT_New_Face
#define FT_Set_Pixel_Sizes kit_font_calls.FT_Set_Pixel_Sizes
#define FcConfigSubstitute kit_font_calls.FcConfigSubstitute
#define FcDefaultSubstitute kit_font_calls.FcDefaultSubstitute
#define FcFontMatch kit_font_calls.FcFontMatch
#define FcInit kit_font_calls.FcInit
#define FcPatternAddString kit_font_calls.FcPatternAddString
#define FcPatternCreate kit_font_calls.FcPatternCreate
#define FcPatternDestroy kit_font_calls.FcPatternDestroy
#define FcPatternGetInteger kit_font_calls.FcPatternGetInteger
#define FcPatternGetString kit_font_calls.FcPatternGetString
#endif

#endif
