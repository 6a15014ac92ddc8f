// A PNG's pHYs chunk counts pixels per metre; the host speaks of dots per inch. Both ways of
// the conversion, so that a picture read and written again keeps its resolution.
#ifndef ORVENT_TRANSLATE_IO_PNG_RESOLUTION_H
#define ORVENT_TRANSLATE_IO_PNG_RESOLUTION_H

#include <math.h>

#include <SupportDefs.h>

constexpr double kMetresPerInch = 0.0254;

// The whole number of dots per inch that gives this count, as a writer that had that whole
// number did, or else the count converted.
inline float dots_per_inch(uint32 pixelsPerMetre) {
  double exact = pixelsPerMetre * kMetresPerInch;
  double whole = round(exact);
  if (whole >= 1 && (uint32)lround(whole / kMetresPerInch) == pixelsPerMetre) return (float)whole;
  return (float)exact;
}

inline uint32 pixels_per_metre(float dotsPerInch) {
  return (uint32)lround(dotsPerInch / kMetresPerInch);
}

#endif
