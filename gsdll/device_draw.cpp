/*
 * Copies a rectangle of a device's page from its mapped memory into a BView. Both rectangles are
 * first rounded to whole pixels, which needs no lock; the device's lock is then held from reading
 * the pixel description to the end of the drawing, so that Map or Unmap on another thread cannot
 * drop the memory during the copy. The source is clipped to the device before any address is
 * computed from it.
 */
#include "gsdll/device_draw.h"

#include <math.h>

#include <algorithm>

#include <View.h>

#include "gsdll/device_buffer.h"

namespace gsdll {

namespace {

// Past this a float no longer holds every whole number, and no bitmap is that large.
constexpr float kLargestCoordinate = 16777216.0f;
constexpr int kBytesPerPixel = 4;
constexpr int kBadRectangle = -1;
constexpr int kNoPixels = -2;

struct PixelSpan {
  int64_t left, top, right, bottom;  // inclusive
};

bool usable(float value) { return isfinite(value) && fabsf(value) <= kLargestCoordinate; }

bool to_span(BRect rect, PixelSpan* span) {
  // Checked before the casts below: converting a NaN or an out-of-range float to an integer is
  // undefined.
  if (!usable(rect.left) || !usable(rect.top) || !usable(rect.right) || !usable(rect.bottom))
    return false;
  *span = {(int64_t)floorf(rect.left), (int64_t)floorf(rect.top), (int64_t)floorf(rect.right),
           (int64_t)floorf(rect.bottom)};
  return true;
}

int draw_locked(const Device& pixels, BView* view, const PixelSpan& destination,
                const PixelSpan& source) {
  DevicePixels device;
  if (!pixels.Pixels(&device)) return kNoPixels;
  // Edges are inclusive, hence the + 1: a source from 0 to 9 and a destination from 5 to 9 give
  // min(9, 4) + 1 = 5 pixels, unscaled.
  int64_t width = std::min(source.right - source.left, destination.right - destination.left) + 1;
  int64_t height = std::min(source.bottom - source.top, destination.bottom - destination.top) + 1;
  if (width <= 0 || height <= 0) return 0;
  // The part of the source block that lies on the device.
  int64_t left = std::max<int64_t>(source.left, 0);
  int64_t top = std::max<int64_t>(source.top, 0);
  int64_t right = std::min<int64_t>(source.left + width - 1, device.width - 1);
  int64_t bottom = std::min<int64_t>(source.top + height - 1, device.height - 1);
  if (left > right || top > bottom) return 0;
  const uint8_t* first = device.first + top * device.bytesPerRow + left * kBytesPerPixel;
  // What clipping cuts from the source's left or top shifts the destination equally: a source left
  // of -3 drawn at 10 starts at column 0 and lands at 13.
  BPoint where((float)(destination.left + (left - source.left)),
               (float)(destination.top + (top - source.top)));
  view->DrawPixels(first, (int32)(right - left + 1), (int32)(bottom - top + 1),
                   device.bytesPerRow, where);
  return 0;
}

}  // namespace

int draw_device(Device* device, BView* view, BRect destination, BRect source) {
  PixelSpan to, from;
  if (!to_span(destination, &to) || !to_span(source, &from)) return kBadRectangle;
  device->Lock();
  int result = draw_locked(*device, view, to, from);
  device->Unlock();
  return result;
}

}  // namespace gsdll
