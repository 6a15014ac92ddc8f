/*
 * Turns the extension message into a page, a resolution and an optional rectangle, and holds
 * pictures to that rectangle. read_render_request comes first; the sides it stores serve
 * fitted_resolution, which works from a size in points before rendering, and check_fitted_picture,
 * which tests the pixels that came out. Each refusal prints one line to stderr and returns an
 * error status.
 */
#include "render/render_request.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>

#include "gsdll/limits.h"

namespace {

using gsdll::kHighestResolution;
using gsdll::kLowestResolution;
using gsdll::usable_resolution;

}  // namespace

status_t read_requested_page(const BMessage* extension, int32* page) {
  *page = 1;
  int32 asked;
  // A missing message or field means page 1; only a number that is present and below 1 is an
  // error.
  if (extension == nullptr || extension->FindInt32(kDocumentIndexField, &asked) != B_OK)
    return B_OK;
  if (asked < 1) {
    fprintf(stderr, "Orvent: There is no page %ld: pages are counted from 1\n", (long)asked);
    return B_BAD_VALUE;
  }
  *page = asked;
  return B_OK;
}

status_t check_picture_page(BMessage* extension) {
  int32 page;
  if (status_t status = read_requested_page(extension, &page); status != B_OK) return status;
  // Told before the page is checked, so a host that asked for page 3 still learns that there is
  // one.
  tell_page_count(extension, 1);
  if (page == 1) return B_OK;
  // One write, so that the line stays whole beside other threads' lines.
  char reason[128];
  snprintf(reason, sizeof(reason), kNoSuchPageFormat, (long)page, "picture", 1L, "");
  fprintf(stderr, "Orvent: %s\n", reason);
  return B_BAD_INDEX;
}

status_t read_render_request(const BMessage* extension, RenderRequest* request) {
  *request = RenderRequest();
  if (extension == nullptr) return B_OK;
  if (status_t status = read_requested_page(extension, &request->page); status != B_OK)
    return status;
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
    // A BRect's width is right minus left, one less than the pixels it spans: 0 to 99 gives 100. A
    // width of -1 gives 0 and is refused below, as are NaN and infinity.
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
  // The tighter side decides, so both fit: 144 by 72 points into 100 by 100 pixels gives ratios
  // 0.69 and 1.39, and the smaller makes the picture 100 by 50.
  double scale = std::min(request.fitWidth / width, request.fitHeight / height);
  double fitting = kDefaultResolution * scale;
  // Too low a resolution is refused, while too high a one is capped below: the picture then comes
  // out smaller than the rectangle and still fits.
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

status_t check_fitted_picture(const RenderRequest& request, int32 width, int32 height) {
  if (width <= request.fitWidth && height <= request.fitHeight) return B_OK;
  fprintf(stderr,
          "Orvent: The page came out at %ld by %ld pixels, beyond the %g by %g to fit it into: "
          "it fits only below the least resolution that renders (%g dots per inch), or the "
          "document set its page so that it could not be fitted\n",
          (long)width, (long)height, request.fitWidth, request.fitHeight,
          (double)kLowestResolution);
  return B_BAD_VALUE;
}

void tell_page_count(BMessage* extension, int32 pages) {
  // A negative count means unknown and adds no field; zero is told.
  if (extension != nullptr && pages >= 0) extension->AddInt32(kDocumentCountField, pages);
}
