// The line of PostScript fed ahead of the document: which page is wanted, and the device page
// that the picture is: the bounding box, cropped as `gs -dEPSCrop` crops it, or the document's
// own page; at the resolution asked for.
#ifndef ORVENT_RENDER_FIRST_LINE_H
#define ORVENT_RENDER_FIRST_LINE_H

#include <stddef.h>

#include "render/document_header.h"

constexpr size_t kFirstLineSize = 512;

// `box` is null for a document without one. The line ends with a line feed.
void build_first_line(int32 page, float resolution, const BoundingBox* box,
                      char line[kFirstLineSize]);

#endif
