// The forms of EPS file the add-on writes, as the extension message and the settings file
// number them.
#ifndef ORVENT_FORMATS_EPS_FORMS_H
#define ORVENT_FORMATS_EPS_FORMS_H

#include <SupportDefs.h>

// 0 the EPSF-2.0 form in ASCIIHex RGB, 2 RunLength and ASCII85, 3 Flate with PNG predictors
// and ASCII85.
enum class EpsForm { kHex = 0, kLevel2 = 2, kLevel3 = 3 };

// Whether `level` names a form that is written (0, 2 or 3).
inline bool is_eps_level(int32 level) {
  return level == (int32)EpsForm::kHex || level == (int32)EpsForm::kLevel2 ||
         level == (int32)EpsForm::kLevel3;
}

#endif
