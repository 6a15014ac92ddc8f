// Finding the translator add-on and loading it through the kit's loader.
#ifndef ORVENT_TOOLS_TRANSLATE_ADD_ON_LOCATION_H
#define ORVENT_TOOLS_TRANSLATE_ADD_ON_LOCATION_H

#include <TranslatorImage.h>

#include <string>

// Loads the add-on named by -a, or else the Orvent that stands beside this program, in the
// build directory and in an installed bin/ alike. False, after saying why on standard error,
// when it cannot be loaded or lacks one of the eight names. `path` receives the file's name.
bool load_translator(const char* requested, TranslatorImage* image, std::string* path);

#endif
