/*
 * Stores the window's screen position from its destructor, then posts a quit request that lets the
 * application's message loop end.
 */
#include "ui/eps_window.h"

#include <Application.h>

#include "settings/settings_store.h"

EPSWindow::EPSWindow(BRect frame, const char* title, window_type type, uint32 flags,
                     uint32 workspace)
    : BWindow(frame, title, type, flags, workspace) {}

EPSWindow::~EPSWindow() {
  set_window_origin(ConvertToScreen(BPoint(0, 0)));
  if (be_app != nullptr) be_app->PostMessage(B_QUIT_REQUESTED);
}
