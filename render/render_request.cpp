#include "render/render_request.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>

namespace {

bool usable_resolution(float resolution) {
  return isfinite(resolution) && resolution >= kLowestResolution &&
         resolution <= kHighestResolution;
}

}  // namespace

status_t read_render_request(const BMessage* extension, RenderRequest* request) {
  *request = RenderRequest();
  if (extension == nullptr) return B_OK;
  int32 page;
  if (extension->FindInt32(kDocumentIndexField, &page) == B_OK) {
    if (page < 1) {
      fprintf(stderr, "Orvent: There is no page %ld: pages are counted from 1\n", (long)page);
      return B_BAD_VALUE;
    }
    request->page = page;
  }
  float resolution;
  if (extension->FindFloat(kResolutionField, &resolution) == B_OK) {
    if (!usable_resolution(resolution)) {
      fprintf(stderr, "Orvent: A resolution of %g dots per inch cannot be rendered\n",
              (double)resolution);
      return B_BAD_VALUE;
    }
    request->resolution = resolution;
  }
  BRect rect;
  if (extension->FindRect(kBitmapRectField, &rect) == B_OK) {
    double width = floor((double)rect.Width()) + 1, height = floor((double)rect.Height()) + 1;
    if (!isfinite(width) || !isfinite(height) || width < 1 || height < 1) {
      fprintf(stderr, "Orvent: The rectangle to fit the picture into holds no pixel\n");
      return B_BAD_VALUE;
    }
    request->fit = true;
    request->fitWidth = width;
    request->fitHeight = height;
  }
  return B_OK;
}

status_t fitted_resolution(const RenderRequest& request, double width, double height,
                           float* resolution) {
  double scale = std::min(request.fitWidth / width, request.fitHeight / height);
  double fitting = kDefaultResolution * scale;
  if (fitting < kLowestResolution) {
    fprintf(stderr,
            "Orvent: A picture of %g by %g points fits into %g by %g pixels only at %.2g dots "
            "per inch, below the least that renders (%g)\n",
            width, height, request.fitWidth, request.fitHeight, fitting,
            (double)kLowestResolution);
    return B_BAD_VALUE;
  }
  *resolution = (float)std::min(fitting, (double)kHighestResolution);
  return B_OK;
}

void tell_page_count(BMessage* extension, int32 pages) {
  if (extension != nullptr && pages >= 0) extension->AddInt32(kDocumentCountField, pages);
}
