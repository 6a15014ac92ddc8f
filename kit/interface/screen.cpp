#include <Screen.h>

#include "x_display.h"

namespace {

BRect main_screen_frame() {
  Display* display = x_open_display();
  if (display == nullptr) return BRect();
  int screen = DefaultScreen(display);
  BRect frame(0, 0, DisplayWidth(display, screen) - 1, DisplayHeight(display, screen) - 1);
  XCloseDisplay(display);
  return frame;
}

}  // namespace

// One screen: every window stands on the main one.
BScreen::BScreen(screen_id) : fFrame(main_screen_frame()) {}

BScreen::BScreen(BWindow*) : fFrame(main_screen_frame()) {}

BScreen::~BScreen() = default;
