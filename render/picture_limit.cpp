/*
 * Leaves the decision to gsdll's limit test and looks up the limit's value only on refusal, for
 * the message that precedes the error status.
 */
#include "render/picture_limit.h"

#include <stdio.h>

#include "gsdll/limits.h"

status_t check_picture_size(double width, double height) {
  if (gsdll::within_picture_limit(width, height)) return B_OK;
  double limit = gsdll::limit_value(gsdll::kPictureLimit);
  fprintf(stderr,
          "Orvent: A picture of %.0f by %.0f pixels is over the limit of %.0f pixels, and "
          "%.0f on a side (%s)\n",
          width, height, limit, gsdll::kLongestSide, gsdll::kPictureLimit.variable);
  return kPictureTooLarge;
}
