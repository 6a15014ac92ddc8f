// The one-line messages of a conversion on standard error, each beginning "Orvent: ". Text
// that comes from a document (the interpreter's words about it) may hold any byte: bytes that
// are not printable are shown escaped, so no document can send a terminal its controls.
#ifndef ORVENT_RENDER_CONVERSION_MESSAGE_H
#define ORVENT_RENDER_CONVERSION_MESSAGE_H

#include "render/conversion_state.h"

// Nothing is said for a conversion that only counts pages.
void tell(const ConversionState& state, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

#endif
