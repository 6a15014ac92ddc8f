// The text of the settings file: lines of key, "=", value, each applied as it is read.
#ifndef ORVENT_SETTINGS_SETTINGS_READER_H
#define ORVENT_SETTINGS_SETTINGS_READER_H

#include <stdio.h>

#include "settings/settings_store.h"

// Applies each line of `file` to `settings` as it is read. A bad line is skipped and reported
// in one message to `messages`, with every byte a terminal could act on written as an escape,
// since the file's text is not to be trusted with the user's terminal.
void read_settings(FILE* file, EPSSettings* settings, FILE* messages);

#endif
