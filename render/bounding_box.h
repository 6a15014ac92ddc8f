#ifndef ORVENT_RENDER_BOUNDING_BOX_H
#define ORVENT_RENDER_BOUNDING_BOX_H

#include <Rect.h>

// Scans the first lines of g_in, from where it stands, for the document's bounding-box
// comment and answers the rectangle of the device that the box covers once the renderer's
// translation has carried it to the top-left corner; g_frame when there is no box. Sets
// g_by and g_ty.
BRect get_bounding_box();

#endif
