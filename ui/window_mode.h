// The program without arguments: the settings view in a window of its own.
#ifndef ORVENT_UI_WINDOW_MODE_H
#define ORVENT_UI_WINDOW_MODE_H

#include <Rect.h>
#include <TranslatorAddOn.h>

// Where the window opens: the stored origin when the inset screen frame holds it, else
// centred on the pointer and held inside that frame.
BPoint choose_window_origin(BPoint stored, BRect screenFrame, BPoint pointer, BRect extent);

// Shows the view that makeConfig makes, as a host would show it: the add-on passes its own
// MakeConfig. Answers the exit status: 0 after the window closed, 1 without a display, -1 when
// the view could not be made.
int run_settings_window(translator_make_config_func makeConfig);

#endif
