#ifndef ORVENT_RENDER_GSDLL_CALLBACK_H
#define ORVENT_RENDER_GSDLL_CALLBACK_H

#include "render/conversion_state.h"

// What the library calls back with, synchronously, on the thread that called into it.
int gsdll_callback(int message, char* str, unsigned long count);

// The page asked for, once the call into the library in which it was finished has returned.
void take_due_page(ConversionState* state);

// A PostScript document that draws without ever showing a page is one page, the one it drew
// when its end showed the device: taken here, once the end went without an error.
void take_unshown_page(ConversionState* state);

#endif
