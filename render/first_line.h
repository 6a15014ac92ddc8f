// The line of PostScript fed ahead of the document: where the picture's corner is on the
// device page. The page asked for, its resolution and, for a box, its size are the
// instance's request (device_arguments.h); the line moves the box's lower left corner to the
// page's origin, as `gs -dEPSCrop` does.
#ifndef ORVENT_RENDER_FIRST_LINE_H
#define ORVENT_RENDER_FIRST_LINE_H

#include <stddef.h>

#include "render/document_header.h"

constexpr size_t kFirstLineSize = 512;

// `box` is null for a document without one, whose line is empty. The line ends with a line
// feed.
void build_first_line(const BoundingBox* box, char line[kFirstLineSize]);

#endif
