/*
 * Writes blocks of 32-bit pixels to PNG files and counts the pixels in a rectangle that meet a
 * condition. The two public counters share one loop, which clips the rectangle to the block and
 * hands a pointer to each pixel's four bytes to a small test. Blocks are only read, and rows are
 * found through bytesPerRow, so padded rows work too.
 */
#include "kit_ui/picture_file.h"

#include <png.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/test_support.h"

namespace kit_ui_test {

namespace {

struct PixelRange {
  int left, top, right, bottom;
};

// Keeps the pixels whose whole-number coordinates lie inside the area: 0.5 to 9.2 gives columns 1
// to 9. An area wholly outside the block gives an end before its start, so the loops count
// nothing.
PixelRange clip(const PixelBlock& block, BRect area) {
  return {std::max(0, (int)std::ceil(area.left)), std::max(0, (int)std::ceil(area.top)),
          std::min(block.width - 1, (int)std::floor(area.right)),
          std::min(block.height - 1, (int)std::floor(area.bottom))};
}

template <typename Test>
int count_pixels(const PixelBlock& block, BRect area, Test test) {
  PixelRange range = clip(block, area);
  int count = 0;
  for (int y = range.top; y <= range.bottom; y++)
    for (int x = range.left; x <= range.right; x++)
      if (test(block.bits + (size_t)y * block.bytesPerRow + (size_t)x * 4)) count++;
  return count;
}

}  // namespace

bool write_png(const std::string& path, const PixelBlock& block) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // After a failure in a later libpng call, control jumps back to this setjmp, which then returns
  // nonzero, so one branch cleans up for them all.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, (png_uint_32)block.width, (png_uint_32)block.height, 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row((size_t)block.width * 3);
  for (int y = 0; y < block.height; y++) {
    const uint8_t* source = block.bits + (size_t)y * block.bytesPerRow;
    for (int x = 0; x < block.width; x++) {
      // Turns blue, green, red into the red, green, blue that PNG expects and drops the fourth
      // byte.
      row[x * 3] = source[x * 4 + 2];
      row[x * 3 + 1] = source[x * 4 + 1];
      row[x * 3 + 2] = source[x * 4];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes what is still buffered, so a full disk may show only here.
  return fclose(file) == 0;
}

std::string artefact_path(const std::string& leaf) {
  std::string folder = orvent_test::build_dir() + "/test-artefacts";
  // The result is ignored because the folder usually exists already.
  mkdir(folder.c_str(), 0755);
  return folder + "/" + leaf;
}

int count_dark_pixels(const PixelBlock& block, BRect area, int darkest) {
  return count_pixels(block, area, [&](const uint8_t* p) {
    return p[0] <= darkest && p[1] <= darkest && p[2] <= darkest;
  });
}

int count_pixels_unlike(const PixelBlock& block, BRect area, rgb_color color) {
  return count_pixels(block, area, [&](const uint8_t* p) {
    return p[0] != color.blue || p[1] != color.green || p[2] != color.red;
  });
}

}  // namespace kit_ui_test
