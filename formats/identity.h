// The add-on's identity data and format tables, exported to hosts.
#ifndef ORVENT_FORMATS_IDENTITY_H
#define ORVENT_FORMATS_IDENTITY_H

#include <TranslationDefs.h>
#include <TranslatorFormats.h>

enum {
  EPS_FORMAT = 'EPS ',
};

// Who makes Orvent, for every text that names the maker.
#define ORVENT_MAKER "Dozud Ivuredov"
#define ORVENT_ADDRESS "https://orvent.example.org"

// One kind of data the add-on reads and writes. Both format tables are made of these rows,
// and Identify answers with the row of the kind it recognised.
struct FormatRow {
  uint32 type;
  uint32 group;
  float quality;
  float capability;
  const char* mime;
  const char* name;
  // Identify's name for the kind, which for the bitmap stream is not its table name.
  const char* identifiedName;
};

enum format_kind {
  FORMAT_POSTSCRIPT,  // PostScript, EPS and PDF
  FORMAT_BITMAP,
  FORMAT_KIND_COUNT,
};

extern const FormatRow kFormatRows[FORMAT_KIND_COUNT];

extern "C" {
_EXPORT extern const char translatorName[];
_EXPORT extern const char translatorInfo[];
_EXPORT extern const int32 translatorVersion;
// The rows of kFormatRows in their order, then a row of zero bytes.
_EXPORT extern const translation_format inputFormats[];
_EXPORT extern const translation_format outputFormats[];
}

// translatorVersion as it is shown: 31 is 0.31.
inline double translator_version_number() { return translatorVersion / 100.0; }

#endif
