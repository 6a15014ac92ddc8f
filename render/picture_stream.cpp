#include "render/picture_stream.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include <Bitmap.h>

#include "formats/bitmap_header.h"
#include "render/canvas.h"
#include "render/conversion_message.h"
#include "render/gs_binding.h"

namespace {

// Small enough to stay in the cache from the copy through the alpha pass to the write.
constexpr size_t kBandBytes = 256 * 1024;
constexpr uint32 kBytesPerPixel = 4;

// A whole pixel at a time, which the compiler turns into wide stores.
void make_opaque(uint32* pixels, size_t count) {
  const uint8 opaque[4] = {0, 0, 0, 255};
  uint32 alpha;
  memcpy(&alpha, opaque, sizeof(alpha));
  for (size_t i = 0; i < count; i++) pixels[i] |= alpha;
}

// A write that fails, or takes fewer bytes than it was given, fails the conversion.
status_t written(ssize_t result, size_t size, const char* what) {
  if (result >= 0 && (size_t)result == size) return B_OK;
  status_t status = result < 0 ? (status_t)result : B_ERROR;
  fprintf(stderr, "Orvent: Write (%s) returns %ld\n", what, (long)result);
  return status;
}

status_t write_header(BPositionIO* destination, BRect frame, uint32 width, uint32 height) {
  TranslatorBitmap header;
  header.magic = B_TRANSLATOR_BITMAP;
  header.bounds = frame;
  header.rowBytes = kBytesPerPixel * width;
  header.colors = B_RGB32;
  header.dataSize = kBytesPerPixel * width * height;
  uint32 dataSize = header.dataSize;
  bitmap_header_to_stream(&header);

  status_t status = destination->SetSize(kBitmapHeaderSize + (off_t)dataSize);
  if (status < 0) {
    // The prefix is the one this message has always had; hosts match it.
    fprintf(stderr, "Zivorud: SetSize returns %ld\n", (long)status);
    return status;
  }
  return written(destination->Write(&header, kBitmapHeaderSize), kBitmapHeaderSize, "header");
}

// The device's rows from `top` into the band, cleared first: a device smaller than the
// picture leaves the rest black, as a fresh bitmap would.
void draw_band(ConversionState* state, BBitmap* band, uint32 width, uint32 top, uint32 rows) {
  memset(band->Bits(), 0, (size_t)band->BitsLength());
  float right = (float)(width - 1);
  s_gsdll_lock_device(state->run.Device, 1);
  s_gsdll_draw(state->run.Device, state->g_view, BRect(0, 0, right, (float)(rows - 1)),
               BRect(0, (float)top, right, (float)(top + rows - 1)));
  s_gsdll_lock_device(state->run.Device, 0);
}

}  // namespace

status_t write_picture_stream(ConversionState* state) {
  uint32 width = (uint32)state->run.g_frame.Width() + 1, height = (uint32)state->run.g_frame.Height() + 1;
  uint32 bandRows = (uint32)std::max<size_t>(1, kBandBytes / ((size_t)width * kBytesPerPixel));
  bandRows = std::min(bandRows, height);
  Canvas band;
  if (status_t status = band.Create(BRect(0, 0, (float)(width - 1), (float)(bandRows - 1)));
      status != B_OK) {
    tell(*state, "Couldn't create a bitmap of %lu by %lu pixels", (unsigned long)width,
         (unsigned long)bandRows);
    return status < 0 ? status : B_ERROR;
  }
  BPositionIO* destination = state->g_out;
  status_t status = write_header(destination, state->run.g_frame, width, height);
  state->g_view = band.View();
  for (uint32 top = 0; status == B_OK && top < height; top += bandRows) {
    uint32 rows = std::min(bandRows, height - top);
    draw_band(state, band.Bitmap(), width, top, rows);
    size_t pixels = (size_t)rows * width;
    make_opaque(static_cast<uint32*>(band.Bitmap()->Bits()), pixels);
    size_t bytes = pixels * kBytesPerPixel;
    status = written(destination->Write(band.Bitmap()->Bits(), bytes), bytes, "data");
  }
  state->g_view = nullptr;
  return status;
}
