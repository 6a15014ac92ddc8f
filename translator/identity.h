// The add-on's identity data and format tables, exported to hosts.
#ifndef ORVENT_TRANSLATOR_IDENTITY_H
#define ORVENT_TRANSLATOR_IDENTITY_H

#include <TranslationDefs.h>
#include <TranslatorFormats.h>

enum {
  EPS_FORMAT = 'EPS ',
};

// Who makes Orvent, for every text that names the maker.
#define ORVENT_MAKER "Dozud Ivuredov"
#define ORVENT_ADDRESS "https://orvent.example.org"

extern "C" {
_EXPORT extern const char translatorName[];
_EXPORT extern const char translatorInfo[];
_EXPORT extern const int32 translatorVersion;
_EXPORT extern const translation_format inputFormats[];
_EXPORT extern const translation_format outputFormats[];
}

// translatorVersion as it is shown: 31 is 0.31.
inline double translator_version_number() { return translatorVersion / 100.0; }

#endif
