#ifndef ORVENT_RENDER_GSDLL_CALLBACK_H
#define ORVENT_RENDER_GSDLL_CALLBACK_H

// What the library calls back with, synchronously, on the thread that called into it.
int gsdll_callback(int message, char* str, unsigned long count);

#endif
