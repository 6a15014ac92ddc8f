#include "render/picture_limit.h"

#include <stdio.h>

#include "gsdll/limits.h"

bool within_picture_limit(double width, double height) {
  return width <= gsdll::kLongestSide && height <= gsdll::kLongestSide &&
         width * height <= gsdll::limit_value(gsdll::kPictureLimit);
}

status_t check_picture_size(double width, double height) {
  if (within_picture_limit(width, height)) return B_OK;
  double limit = gsdll::limit_value(gsdll::kPictureLimit);
  fprintf(stderr,
          "Orvent: A picture of %.0f by %.0f pixels is over the limit of %.0f pixels, and "
          "%.0f on a side (%s)\n",
          width, height, limit, gsdll::kLongestSide, gsdll::kPictureLimit.variable);
  return kPictureTooLarge;
}
