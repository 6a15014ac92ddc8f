#include "render/first_line.h"

#include <stdio.h>

#include "render/render_request.h"

namespace {

// The interpreter's own names for the page range: its PDF reader takes the page from them.
constexpr char kPageFormat[] = "/FirstPage %ld def /LastPage %ld def";
// The page becomes the box, whose lower left corner then lies at the origin.
constexpr char kBoxFormat[] =
    " << /PageSize [%.9g %.9g] /HWResolution [%.9g %.9g] >> setpagedevice %f %f translate";
constexpr char kResolutionFormat[] = " << /HWResolution [%.9g %.9g] >> setpagedevice";

}  // namespace

void build_first_line(int32 page, float resolution, const BoundingBox* box,
                      char line[kFirstLineSize]) {
  int length = snprintf(line, kFirstLineSize, kPageFormat, (long)page, (long)page);
  if (box != nullptr)
    length += snprintf(line + length, kFirstLineSize - length, kBoxFormat, box->urx - box->llx,
                       box->ury - box->lly, (double)resolution, (double)resolution, -box->llx,
                       -box->lly);
  else if (resolution != kDefaultResolution)
    length += snprintf(line + length, kFirstLineSize - length, kResolutionFormat,
                       (double)resolution, (double)resolution);
  snprintf(line + length, kFirstLineSize - length, "\n");
}
