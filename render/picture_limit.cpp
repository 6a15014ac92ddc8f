#include "render/picture_limit.h"

#include <stdio.h>

#include "gsdll/limits.h"

status_t check_picture_size(double width, double height) {
  double limit = gsdll::limit_value(gsdll::kPictureLimit);
  if (width <= gsdll::kLongestSide && height <= gsdll::kLongestSide && width * height <= limit)
    return B_OK;
  fprintf(stderr,
          "Orvent: A picture of %.0f by %.0f pixels is over the limit of %.0f pixels, and "
          "%.0f on a side (%s)\n",
          width, height, limit, gsdll::kLongestSide, gsdll::kPictureLimit.variable);
  return kPictureTooLarge;
}
