// The user's settings: one record, one lock, loaded when the image loads and saved when it
// unloads.
#ifndef ORVENT_SETTINGS_SETTINGS_STORE_H
#define ORVENT_SETTINGS_SETTINGS_STORE_H

#include <Locker.h>
#include <Point.h>

struct EPSSettings {
  BPoint window_origin;  // top-left of the settings window's content area on screen
  int32 resample;        // 0 none, 2 for 2x2, 4 for 4x4
  int32 text_only;       // 1: anti-alias text only
  bool dirty;            // changed since the load; only then is the file written
  // The EPS form written: 0 EPSF-2.0 in ASCIIHex, 2 or 3 the compact form of that language
  // level. Last, so that a record written without it has the default form.
  int32 eps_level;
};

// Every access to g_settings holds g_settings_lock.
extern BLocker g_settings_lock;
extern EPSSettings g_settings;

// The start-up values, kept where the file says nothing.
inline constexpr EPSSettings kStartupSettings = {BPoint(0, 0), 4, 0, false, 0};

void show_settings();
void set_window_origin(BPoint where);
BPoint get_window_origin();

#endif
