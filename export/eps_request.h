// What a host asks of the EPS writer, through the extension message or the settings: which
// form of file, and at what resolution the picture's pixels stand.
#ifndef ORVENT_EXPORT_EPS_REQUEST_H
#define ORVENT_EXPORT_EPS_REQUEST_H

#include <Message.h>

#include "formats/extension_fields.h"

// The forms, as the message and the settings number them: 0 the EPSF-2.0 form in ASCIIHex
// RGB, 2 RunLength and ASCII85, 3 Flate with PNG predictors and ASCII85.
enum class EpsForm { kHex = 0, kLevel2 = 2, kLevel3 = 3 };

// Whether `level` names a form the writer writes (0, 2 or 3).
bool is_eps_level(int32 level);

struct EpsRequest {
  EpsForm form = EpsForm::kHex;
  // Points per pixel in x and in y: 72 / dots per inch; 1 where no resolution is given.
  double pointsPerPixel = 1;
};

// The request the message makes, the form the settings name where it names none. B_BAD_VALUE,
// after one line on standard error, for a level that names no form or a resolution that gives
// no picture size.
status_t read_eps_request(const BMessage* extension, int32 settingsLevel, EpsRequest* request);

#endif
