/*
 * Loads both font libraries and fills the function table, once for the process. The macro defined
 * first stops the header from redirecting the library names to the table.
 */
#define KIT_FONT_CALLS_DEFINITION
#include "font_calls.h"

FontCalls kit_font_calls;

bool font_calls_ready() {
  static const bool ready = [] {
    void* freetype = open_library(KIT_FREETYPE_LIBRARY);
    void* fontconfig = freetype != nullptr ? open_library(KIT_FONTCONFIG_LIBRARY) : nullptr;
// Each name adds one more && term, so the first missing function makes the whole answer false.
#define KIT_RESOLVE_FREETYPE_CALL(name) &&resolve_call(freetype, #name, &kit_font_calls.name)
#define KIT_RESOLVE_FONTCONFIG_CALL(name) &&resolve_call(fontconfig, #name, &kit_font_calls.name)
    return fontconfig != nullptr KIT_FREETYPE_CALLS(KIT_RESOLVE_FREETYPE_CALL)
        KIT_FONTCONFIG_CALLS(KIT_RESOLVE_FONTCONFIG_CALL);
#undef KIT_RESOLVE_FREETYPE_CALL
#undef KIT_RESOLVE_FONTCONFIG_CALL
  }();
  return ready;
}
