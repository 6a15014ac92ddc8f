/*
 * Fills an EpsRequest from defaults, then the level, then the resolution, stopping at the first
 * value it refuses.
 */
#include "export/eps_request.h"

#include <stdio.h>

#include "formats/extension_fields.h"
#include "gsdll/limits.h"

status_t read_eps_request(const BMessage* extension, int32 settingsLevel, EpsRequest* request) {
  *request = EpsRequest();
  int32 level = settingsLevel;
  if (extension != nullptr && extension->FindInt32(kEpsLevelField, &level) == B_OK &&
      !is_eps_level(level)) {
    fprintf(stderr, "Orvent: EPS language level %ld is none that is written: 2, 3, or 0 for EPSF-2.0\n",
            (long)level);
    return B_BAD_VALUE;
  }
  // An unknown level from the settings falls back to kHex here; one from the message was refused
  // above.
  request->form = is_eps_level(level) ? (EpsForm)level : EpsForm::kHex;
  float resolution;
  if (extension != nullptr && extension->FindFloat(kResolutionField, &resolution) == B_OK) {
    if (!gsdll::usable_resolution(resolution)) {
      fprintf(stderr, "Orvent: A resolution of %g dots per inch gives the picture no size\n",
              (double)resolution);
      return B_BAD_VALUE;
    }
    // At 144 dots per inch a pixel is 72 / 144 = 0.5 points wide.
    request->pointsPerPixel = kDefaultResolution / (double)resolution;
  }
  return B_OK;
}
