// The stand-alone settings window; when it goes it remembers where it stood and ends the
// application.
#ifndef ORVENT_UI_EPS_WINDOW_H
#define ORVENT_UI_EPS_WINDOW_H

#include <Window.h>

class EPSWindow : public BWindow {
 public:
  EPSWindow(BRect frame, const char* title, window_type type, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
  ~EPSWindow() override;
};

#endif
