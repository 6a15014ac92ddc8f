// What a host asks of a rendering through the extension message of Identify and Translate:
// which page, at what resolution, fitted into what rectangle; and what the add-on tells back.
#ifndef ORVENT_RENDER_RENDER_REQUEST_H
#define ORVENT_RENDER_RENDER_REQUEST_H

#include <Message.h>
#include <Rect.h>

#include "formats/extension_fields.h"

struct RenderRequest {
  int32 page = 1;
  float resolution = kDefaultResolution;
  bool fit = false;  // the picture is scaled to fit fitWidth x fitHeight, keeping its aspect
  double fitWidth = 0;
  double fitHeight = 0;
};

// Why a page is not there: the page asked for, the pages there are, and "s" or "" after
// "page".
constexpr char kNoSuchPageFormat[] = "There is no page %ld: the %s has %ld page%s";

// The page the message asks for, 1 without one. B_BAD_VALUE, after a one-line message on
// standard error, for a page below 1.
status_t read_requested_page(const BMessage* extension, int32* page);

// A picture has one page: B_BAD_INDEX, after a one-line message, when the message asks for
// another, B_BAD_VALUE for a page below 1. Tells the host the count.
status_t check_picture_page(BMessage* extension);

// The request the message makes, or today's defaults without one. B_BAD_VALUE, after a
// one-line message on standard error, for a page below 1, a resolution or a rectangle that
// gives no picture.
status_t read_render_request(const BMessage* extension, RenderRequest* request);

// The resolution that fits a picture of width x height points into the request's rectangle;
// B_BAD_VALUE, after a one-line message, when that is below the least that renders.
status_t fitted_resolution(const RenderRequest& request, double width, double height,
                           float* resolution);

// A picture the interpreter fitted into the request's rectangle: B_OK where it is within it;
// B_BAD_VALUE, after a one-line message, where it is not: its page fits only below the least
// resolution that renders, at which it was drawn, or the document kept its page from the
// fitting (an Install procedure of its own in place of the one that fits).
status_t check_fitted_picture(const RenderRequest& request, int32 width, int32 height);

// Tells the host how many pages the document has, where it gave a message to tell it in.
void tell_page_count(BMessage* extension, int32 pages);

#endif
