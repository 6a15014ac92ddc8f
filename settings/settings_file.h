// The settings file "Orvent_Settings": where it lives, how it reads and how it is written.
#ifndef ORVENT_SETTINGS_SETTINGS_FILE_H
#define ORVENT_SETTINGS_SETTINGS_FILE_H

#include <stdio.h>

#include <Path.h>

#include "settings/settings_store.h"

// The file in the user settings directory, or in "/tmp" when that cannot be found; `shared`
// tells which, since a directory that others may write calls for care with links.
status_t settings_file_path(BPath* path, bool* shared);

// Applies each line of the file to `settings` as it is read; bad lines are reported on
// standard error and skipped.
void read_settings(FILE* file, EPSSettings* settings);

// Opens and reads the file; a missing or unreadable file leaves `settings` as it was.
void load_settings_file(const char* path, bool shared, EPSSettings* settings);

// Writes the four lines to a new file beside `path` and renames it over the old one, so a
// crash never leaves a torn file. B_OK, or the failing status with nothing changed.
status_t save_settings_file(const char* path, const EPSSettings& settings);

#endif
