/*
 * Builds the exported format tables at compile time from one array of rows. Since constinit rules
 * out run-time initialisation, a host can read them as soon as the add-on is loaded.
 */
#include "formats/identity.h"

// The order must follow format_kind, whose values index the array. The header's extern declaration
// keeps its linkage external despite constexpr.
constexpr FormatRow kFormatRows[FORMAT_KIND_COUNT] = {
    {EPS_FORMAT, B_TRANSLATOR_BITMAP, 0.6f, 0.6f, "application/postscript",
     "(Encapsulated) PostScript", "(Encapsulated) PostScript"},
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.9f, 0.1f, "image/x-be-bitmap", "Be Bitmap format",
     "B_TRANSLATOR_BITMAP"},
};

namespace {

// A table row for a host: the texts in their fixed-size arrays, zero bytes behind them.
constexpr translation_format table_row(const FormatRow& row) {
  // Zeroed first, because the loops below stop before copying the terminator. A text must be
  // shorter than its array: a longer one fails to compile, one that just fits loses its ending
  // zero.
  translation_format format{};
  format.type = row.type;
  format.group = row.group;
  format.quality = row.quality;
  format.capability = row.capability;
  for (size_t i = 0; row.mime[i] != '\0'; i++) format.MIME[i] = row.mime[i];
  for (size_t i = 0; row.name[i] != '\0'; i++) format.name[i] = row.name[i];
  return format;
}

}  // namespace

extern "C" {

const char translatorName[] = "Orvent";
const char translatorInfo[] =
    "Orvent: PostScript, EPS and PDF into bitmaps through Ghostscript, bitmaps into EPS. "
    "By " ORVENT_MAKER ", " ORVENT_ADDRESS;
// The project's version in CMakeLists.txt, MAJOR * 100 + MINOR: 31 for 0.31.
const int32 translatorVersion = ORVENT_TRANSLATOR_VERSION;

static_assert(FORMAT_KIND_COUNT == 2, "both tables list every kind, then the zero row");
constinit const translation_format inputFormats[FORMAT_KIND_COUNT + 1] = {
    table_row(kFormatRows[FORMAT_POSTSCRIPT]), table_row(kFormatRows[FORMAT_BITMAP]), {}};
constinit const translation_format outputFormats[FORMAT_KIND_COUNT + 1] = {
    table_row(kFormatRows[FORMAT_POSTSCRIPT]), table_row(kFormatRows[FORMAT_BITMAP]), {}};
}
