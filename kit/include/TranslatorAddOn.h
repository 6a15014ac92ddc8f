// The names a translator add-on exports, and their types as a host sees them.
#ifndef KIT_TRANSLATOR_ADD_ON_H
#define KIT_TRANSLATOR_ADD_ON_H

#include <DataIO.h>
#include <Rect.h>
#include <TranslationDefs.h>

// Declarations suffice here, as the signatures use these two classes only through pointers.
class BMessage;
class BView;

extern "C" {
// C linkage is part of these function types, so an add-on's definitions need it too.
typedef status_t (*translator_identify_func)(BPositionIO* inSource,
                                             const translation_format* inFormat,
                                             BMessage* ioExtension, translator_info* outInfo,
                                             uint32 outType);
// Takes the same structure that the identify function fills through outInfo, so a host can pass
// that answer on.
typedef status_t (*translator_translate_func)(BPositionIO* inSource,
                                              const translator_info* inInfo,
                                              BMessage* ioExtension, uint32 outType,
                                              BPositionIO* outDestination);
typedef status_t (*translator_make_config_func)(BMessage* ioExtension, BView** outView,
                                                BRect* outExtent);
}

#endif
