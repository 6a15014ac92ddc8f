// Pictures that tests keep as artefacts, and questions about what a picture holds.
#ifndef ORVENT_TESTS_KIT_UI_PICTURE_FILE_H
#define ORVENT_TESTS_KIT_UI_PICTURE_FILE_H

#include <string>

#include <Bitmap.h>

namespace kit_ui_test {

// Pixels as B_RGB32 keeps them: blue, green, red, unused.
struct PixelBlock {
  const uint8_t* bits;
  int width;
  int height;
  int bytesPerRow;
};

inline PixelBlock block_of(const BBitmap& bitmap) {
  return {static_cast<const uint8_t*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
          bitmap.BytesPerRow()};
}

// Writes an RGB PNG; false when the file cannot be written.
bool write_png(const std::string& path, const PixelBlock& block);
// build/test-artefacts/<leaf>, the folder made when missing.
std::string artefact_path(const std::string& leaf);

// Pixels whose three channels are all at most `darkest` (text and lines on the light panel),
// inside the rectangle (inclusive, clipped to the block).
int count_dark_pixels(const PixelBlock& block, BRect area, int darkest = 100);
// Pixels inside the rectangle that differ from the colour.
int count_pixels_unlike(const PixelBlock& block, BRect area, rgb_color color);

}  // namespace kit_ui_test

#endif
