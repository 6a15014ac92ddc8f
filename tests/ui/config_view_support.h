// Building the settings view through MakeConfig and drawing it off screen, for the view's tests.
#ifndef ORVENT_TESTS_UI_CONFIG_VIEW_SUPPORT_H
#define ORVENT_TESTS_UI_CONFIG_VIEW_SUPPORT_H

#include <memory>
#include <string>

#include <Bitmap.h>

#include "settings/settings_store.h"
#include "ui/config_view.h"

namespace ui_test {

// The view MakeConfig returns, with its extent; fails the test when MakeConfig does.
std::unique_ptr<EPSConfigView> make_config_view(BRect* extent = nullptr);

// A bitmap holding the view, drawn once. The view stays the caller's: it is taken out of the
// bitmap when the picture goes.
struct Picture {
  explicit Picture(EPSConfigView* view);
  ~Picture();
  BBitmap bitmap;
  EPSConfigView* view;
};

// Sets the two anti-aliasing settings and clears `dirty`, under the lock.
void set_settings(int32 resample, int32 textOnly);
EPSSettings copy_settings();

// Lines the fake library logged that start an interpreter ("init ...").
int count_interpreter_starts();

}  // namespace ui_test

#endif
