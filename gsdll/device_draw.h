// Copying device pixels into a view's bitmap.
#ifndef ORVENT_GSDLL_DEVICE_DRAW_H
#define ORVENT_GSDLL_DEVICE_DRAW_H

#include <Rect.h>

class BView;

namespace gsdll {

class Device;

// Copies the device pixels inside `source` into the view so that the source's top-left
// pixel lands on the destination's, at most as many pixels as both rectangles hold, clipped
// to the device here and to the view and its bitmap by the view. A pixel belongs to a
// rectangle when the rectangle's edges, rounded down, enclose it. 0 when done (an empty
// overlap included); non-zero for coordinates that are not finite or absurdly large, or when
// the device has no pixels.
int draw_device(Device* device, BView* view, BRect destination, BRect source);

}  // namespace gsdll

#endif
