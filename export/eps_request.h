// What a host asks of the EPS writer, through the extension message or the settings: which
// form of file, and at what resolution the picture's pixels stand.
#ifndef ORVENT_EXPORT_EPS_REQUEST_H
#define ORVENT_EXPORT_EPS_REQUEST_H

#include <Message.h>

#include "formats/eps_forms.h"
#include "formats/extension_fields.h"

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
