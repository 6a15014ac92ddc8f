/*
 * Defines the identity data and the format tables that hosts read from the add-on.
 */
#include "translator/identity.h"

// One list for both tables, so that what can be read and what can be written stay the same. The
// all-zero row marks the end.
#define ORVENT_FORMAT_ROWS                                                                  \
  {EPS_FORMAT, B_TRANSLATOR_BITMAP, 0.6f, 0.6f, "application/postscript",                   \
   "(Encapsulated) PostScript"},                                                            \
      {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.9f, 0.1f, "image/x-be-bitmap",           \
       "Be Bitmap format"},                                                                 \
  {                                                                                         \
    0, 0, 0, 0, "", ""                                                                      \
  }

extern "C" {

const char translatorName[] = "Orvent";
const char translatorInfo[] =
    "Orvent: PostScript, EPS and PDF into bitmaps through Ghostscript, bitmaps into EPS. "
    "By " ORVENT_MAKER ", " ORVENT_ADDRESS;
const int32 translatorVersion = 31;
// Two formats and the end row; adding a format means raising both array sizes.
const translation_format inputFormats[3] = {ORVENT_FORMAT_ROWS};
const translation_format outputFormats[3] = {ORVENT_FORMAT_ROWS};
}
