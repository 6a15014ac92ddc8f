#include "settings/settings_store.h"

#include <stdio.h>

#include "settings/settings_file.h"

namespace {

// Loads the settings when the image loads and saves them when it unloads.
struct PrefsLoader {
  PrefsLoader();
  ~PrefsLoader();
};

}  // namespace

// Defined in this order in one file, so the lock exists before the loader runs and outlives it.
BLocker g_settings_lock("EPS Settings Lock");
EPSSettings g_settings = kStartupSettings;
static PrefsLoader g_prefsloader;

PrefsLoader::PrefsLoader() {
  BAutolock hold(g_settings_lock);
  g_settings = kStartupSettings;
  BPath path;
  bool shared;
  if (settings_file_path(&path, &shared) != B_OK) return;
  load_settings_file(path.Path(), shared, &g_settings);
}

PrefsLoader::~PrefsLoader() {
  BAutolock hold(g_settings_lock);
  if (!g_settings.dirty) return;
  BPath path;
  bool shared;
  if (settings_file_path(&path, &shared) != B_OK) return;
  save_settings_file(path.Path(), shared, g_settings);
}

void show_settings() {
  BAutolock hold(g_settings_lock);
  printf("Window Position = (%g, %g)\n", (double)g_settings.window_origin.x,
         (double)g_settings.window_origin.y);
  printf("Anti-Aliasing resample size = %d\n", (int)g_settings.resample);
  printf("Anti-Alias %s\n", g_settings.text_only != 0 ? "text only" : "text and graphics");
}

void set_window_origin(BPoint where) {
  BAutolock hold(g_settings_lock);
  g_settings.window_origin = where;
  g_settings.dirty = true;
}

BPoint get_window_origin() {
  BAutolock hold(g_settings_lock);
  return g_settings.window_origin;
}
