/*
 * Runs the settings view in a window of its own: it creates the application object, has the
 * caller's function make the view, puts that view in an EPSWindow and blocks until the window
 * goes. The application object comes first because the alert and the window both depend on it. The
 * opening position is worked out once the view is attached, since the view is what reads the
 * pointer.
 */
#include "ui/window_mode.h"

#include <stdio.h>

#include <Alert.h>
#include <Application.h>
#include <Screen.h>
#include <View.h>

#include "settings/settings_store.h"
#include "ui/eps_window.h"

namespace {

constexpr char kSignature[] = "application/x-vnd.tolva-Orvent";
constexpr char kTitle[] = "Orvent";
constexpr BRect kPresetExtent(0, 0, 200, 62);
// How far inside the screen's edges the window's top-left corner is kept.
constexpr float kScreenInsetX = 10;
constexpr float kScreenInsetY = 23;
constexpr char kNoDisplayMessage[] =
    "Orvent: cannot open the settings window: no X display (is DISPLAY set?)\n";

constexpr int kStatusClosed = 0;
constexpr int kStatusNoDisplay = 1;
constexpr int kStatusNoView = -1;

void show_failure_alert() {
  BAlert* alert = new BAlert("Error", "Something is wrong with the Orvent!", "OK", nullptr,
                             nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
  alert->Go();
}

BPoint window_origin(BView* view, BRect extent) {
  BPoint stored = get_window_origin();
  BScreen* screen = new BScreen(B_MAIN_SCREEN_ID);
  BPoint pointer;
  uint32 buttons;
  view->GetMouse(&pointer, &buttons, true);
  BPoint origin = choose_window_origin(stored, screen->Frame(), pointer, extent);
  delete screen;
  return origin;
}

}  // namespace

BPoint choose_window_origin(BPoint stored, BRect screenFrame, BPoint pointer, BRect extent) {
  BRect inset = screenFrame;
  inset.InsetBy(kScreenInsetX, kScreenInsetY);
  if (inset.Contains(stored)) return stored;
  // With an inset frame of (10, 23) to (1013, 744), a 200 by 62 extent and the pointer at (50,
  // 40), centring gives (-50, 9), which the checks below raise to (10, 23).
  BPoint centred(pointer.x - extent.Width() / 2, pointer.y - extent.Height() / 2);
  if (centred.x < inset.left) centred.x = inset.left;
  if (centred.y < inset.top) centred.y = inset.top;
  if (centred.x > inset.right) centred.x = inset.right;
  if (centred.y > inset.bottom) centred.y = inset.bottom;
  return centred;
}

int run_settings_window(translator_make_config_func makeConfig) {
  status_t status;
  BApplication* application = new BApplication(kSignature, &status);
  // Nothing is touched without a display, so the settings file stays as it was.
  if (status == B_NO_DISPLAY) {
    fputs(kNoDisplayMessage, stderr);
    delete application;
    return kStatusNoDisplay;
  }
  BView* view = nullptr;
  // This extent stays in force unless makeConfig writes another.
  BRect extent = kPresetExtent;
  if (makeConfig(nullptr, &view, &extent) != B_OK) {
    show_failure_alert();
    delete application;
    return kStatusNoView;
  }
  EPSWindow* window = new EPSWindow(extent, kTitle, B_TITLED_WINDOW,
                                    B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE);
  view->ResizeTo(extent.Width(), extent.Height());
  window->AddChild(view);
  // The window still stands at the extent, so the view reports the pointer on screen.
  window->MoveTo(window_origin(view, extent));
  window->Show();
  // Run returns once the EPSWindow destructor has posted its quit request. The window deletes
  // itself and its attached view on closing, so only the application is deleted here.
  application->Run();
  delete application;
  return kStatusClosed;
}
