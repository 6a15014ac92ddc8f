// The settings file "Orvent_Settings": where it lives, how it is loaded and how it is written.
#ifndef ORVENT_SETTINGS_SETTINGS_FILE_H
#define ORVENT_SETTINGS_SETTINGS_FILE_H

#include <Path.h>

#include "settings/settings_store.h"

// The file in the user settings directory, or in "/tmp" when that cannot be found; `shared`
// tells which, since a directory that others may write calls for care with links and owners.
status_t settings_file_path(BPath* path, bool* shared);

// Reads the file into `settings` when it is a regular file of at most 64 KiB (and, when
// `shared`, no link and the user's own); anything else leaves `settings` as it was. Removes
// what saves killed on the way may have left beside it.
void load_settings_file(const char* path, bool shared, EPSSettings* settings);

// Writes its lines (four, five with an EPS form) to a new file beside `path` and renames it
// over the old one, so a crash never leaves a torn file. B_OK, or the failing status with nothing changed, said in
// one line on standard error. When `shared`, another user's file is not replaced.
status_t save_settings_file(const char* path, bool shared, const EPSSettings& settings);

#endif
