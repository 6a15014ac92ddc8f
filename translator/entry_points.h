// The add-on's three exported functions.
#ifndef ORVENT_TRANSLATOR_ENTRY_POINTS_H
#define ORVENT_TRANSLATOR_ENTRY_POINTS_H

#include <TranslatorAddOn.h>

extern "C" {
// With an ioExtension, a PostScript source also gets its pages counted; without one, that work is
// skipped.
_EXPORT status_t Identify(BPositionIO* inSource, const translation_format* inFormat,
                          BMessage* ioExtension, translator_info* outInfo, uint32 outType);
// Recognises the source afresh and does not use inInfo.
_EXPORT status_t Translate(BPositionIO* inSource, const translator_info* inInfo,
                           BMessage* ioExtension, uint32 outType, BPositionIO* outDestination);
_EXPORT status_t MakeConfig(BMessage* ioExtension, BView** outView, BRect* outExtent);
}

#endif
