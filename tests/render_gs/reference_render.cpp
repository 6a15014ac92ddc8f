/*
 * Makes pictures from two sources, Ghostscript's command line and the translator's bitmap streams,
 * and measures how far they differ. Both are brought to the same form, rows of red, green and blue
 * bytes from the top, so that compare can walk them together. is_fitted_page decodes a stream,
 * works out the resolution and hands over to is_ghostscripts, which renders the reference and
 * applies the tolerances. The functions share no state; each reference render works in a temporary
 * directory of its own.
 */
#include "reference_render.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "support/test_support.h"

// The rectangle may reach outside the picture, and what lies outside stays white. Crop(-1, 0, 2,
// 1) gives one white pixel and then the pixel at 0, 0.
Picture Picture::Crop(int left, int top, int w, int h) const {
  Picture part;
  part.width = w;
  part.height = h;
  part.rgb.assign((size_t)w * h * 3, 255);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int sx = left + x, sy = top + y;
      if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
      memcpy(&part.rgb[3 * ((size_t)y * w + x)], at(sx, sy), 3);
    }
  return part;
}

namespace {

// The next number of a PPM header, skipping blanks and "#" comments.
bool header_number(const std::string& bytes, size_t* at, int* number) {
  while (*at < bytes.size()) {
    // The skip stops at the newline, which the next turn takes as a blank, so several comments and
    // blanks may follow one another.
    if (bytes[*at] == '#') {
      while (*at < bytes.size() && bytes[*at] != '\n') (*at)++;
    } else if (isspace((unsigned char)bytes[*at])) {
      (*at)++;
    } else {
      break;
    }
  }
  size_t start = *at;
  while (*at < bytes.size() && isdigit((unsigned char)bytes[*at])) (*at)++;
  // Also the result at the end of the input, where no digit is left to read.
  if (*at == start) return false;
  *number = atoi(bytes.substr(start, *at - start).c_str());
  return true;
}

// The picture is changed only on success. The header numbers are read in file order, each call
// moving the position on; a maximum of 255 means one byte per channel.
bool read_ppm(const std::string& bytes, Picture* picture) {
  size_t at = 2;
  int width, height, maximum;
  if (bytes.compare(0, 2, "P6") != 0 || !header_number(bytes, &at, &width) ||
      !header_number(bytes, &at, &height) || !header_number(bytes, &at, &maximum) || maximum != 255)
    return false;
  size_t start = at + 1;  // one white-space byte ends the header
  if (bytes.size() < start + (size_t)width * height * 3) return false;
  picture->width = width;
  picture->height = height;
  picture->rgb.assign(bytes.begin() + (long)start, bytes.begin() + (long)start + (long)width * height * 3);
  return true;
}

// An EPS file says so on its first line.
bool is_eps(const std::string& document) {
  // Only the first 64 bytes are searched, so the mark appearing later in a document does not
  // count.
  std::string head = orvent_test::read_file(document).substr(0, 64);
  return head.find("EPSF-") != std::string::npos;
}

}  // namespace

// Here the document is a path, not its bytes. The page file is read only if gs exits with 0.
bool reference_render(const std::string& document, Picture* page, int pageNumber,
                      double resolution, const char* paper) {
  if (access("/usr/bin/gs", X_OK) != 0) return false;
  orvent_test::TempDir dir;
  char dpi[32];
  snprintf(dpi, sizeof(dpi), "-r%g", resolution);
  std::vector<std::string> argv = {"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE",
                                   "-sDEVICE=ppmraw", dpi,
                                   "-dFirstPage=" + std::to_string(pageNumber),
                                   "-dLastPage=" + std::to_string(pageNumber)};
  if (paper != nullptr) argv.push_back(std::string("-sPAPERSIZE=") + paper);
  if (is_eps(document)) argv.push_back("-dEPSCrop");
  // The document comes last because gs handles its arguments in order, and options after a file
  // would not apply to it.
  argv.insert(argv.end(), {"-o", dir.file("page.ppm"), document});
  orvent_test::ProgramResult result = orvent_test::run_program(argv);
  return result.status == 0 && read_ppm(orvent_test::read_file(dir.file("page.ppm")), page);
}

testing::AssertionResult is_ghostscripts(const std::string& document, const Picture& ours,
                                         int pageNumber, double resolution) {
  Picture reference;
  if (!reference_render(document, &reference, pageNumber, resolution))
    return testing::AssertionFailure() << "gs could not render it";
  if (ours.width != reference.width || ours.height != reference.height)
    return testing::AssertionFailure() << "ours is " << ours.width << " x " << ours.height
                                       << ", gs's " << reference.width << " x "
                                       << reference.height;
  Difference difference = compare(ours, reference, kTolerance);
  // The share is cut to whole pixels: 612 x 792 is 484704 pixels, so 2423 may differ. Sizes were
  // checked first, as compare has no real count for unequal ones.
  if (difference.differing > (size_t)(kMostDiffering * ours.width * ours.height))
    return testing::AssertionFailure() << difference.differing << " pixels differ, by up to "
                                       << difference.largest;
  return testing::AssertionSuccess();
}

testing::AssertionResult is_fitted_page(const std::string& document, const std::string& stream,
                                        double across, double down, double width,
                                        double height) {
  Picture ours;
  if (!picture_of_stream(stream, &ours)) return testing::AssertionFailure() << "no picture";
  bool within = ours.width <= across && ours.height <= down;
  // One side within a pixel of the rectangle is enough, which leaves room for rounding to whole
  // pixels.
  bool filling = std::abs(ours.width - across) <= 1 || std::abs(ours.height - down) <= 1;
  if (!within || !filling)
    return testing::AssertionFailure() << ours.width << " x " << ours.height << " in " << across
                                       << " x " << down;
  // The tighter side decides. A 570 x 695 box in 200 x 200 has ratios 0.351 and 0.288, so it is
  // rendered at about 20.7 dpi.
  return is_ghostscripts(document, ours, 1, 72 * std::min(across / width, down / height));
}

// The stream is a 32-byte header of big-endian fields followed by 4 bytes per pixel. On false the
// picture may already be partly filled.
bool picture_of_stream(const std::string& stream, Picture* picture) {
  if (stream.size() < 32 || stream.compare(0, 4, "bits") != 0) return false;
  // Each byte goes through uint8 first, since a signed char of 0x80 or more would otherwise spread
  // ones over the higher bits.
  auto field = [&](int offset) {
    return (uint32)(uint8)stream[offset] << 24 | (uint32)(uint8)stream[offset + 1] << 16 |
           (uint32)(uint8)stream[offset + 2] << 8 | (uint8)stream[offset + 3];
  };
  uint32 rowBytes = field(20);
  uint32 dataSize = field(28);
  // The zero test must precede the remainder, which would divide by zero. The size is then derived
  // from these fields: 2448 bytes per row and 1938816 in all give 612 x 792.
  if (rowBytes == 0 || dataSize % rowBytes != 0 || stream.size() != 32 + (size_t)dataSize) return false;
  picture->width = (int)(rowBytes / 4);
  picture->height = (int)(dataSize / rowBytes);
  picture->rgb.resize((size_t)picture->width * picture->height * 3);
  for (size_t i = 0; i < (size_t)picture->width * picture->height; i++) {
    const char* pixel = &stream[32 + 4 * i];
    if ((uint8)pixel[3] != 255) return false;
    // Stream pixels are stored blue, green, red, alpha, so the colours are swapped round here.
    picture->rgb[3 * i] = (uint8)pixel[2];
    picture->rgb[3 * i + 1] = (uint8)pixel[1];
    picture->rgb[3 * i + 2] = (uint8)pixel[0];
  }
  return true;
}

Difference compare(const Picture& a, const Picture& b, int tolerance) {
  Difference difference;
  if (a.width != b.width || a.height != b.height) {
    // The largest possible count, so that pictures of unequal size exceed any allowance; largest
    // stays 0.
    difference.differing = (size_t)-1;
    return difference;
  }
  for (size_t i = 0; i < (size_t)a.width * a.height; i++) {
    int worst = 0;
    // The worst channel stands for the pixel, so a pixel counts once however many channels are
    // off. With a tolerance of 24, a difference of 24 passes and 25 counts.
    for (int c = 0; c < 3; c++) worst = std::max(worst, std::abs((int)a.rgb[3 * i + c] - (int)b.rgb[3 * i + c]));
    difference.largest = std::max(difference.largest, worst);
    if (worst > tolerance) difference.differing++;
  }
  return difference;
}

// Looks along rows only and at the green channel alone. The first and last columns lack a
// neighbour and are left out.
size_t intermediate_pixels(const Picture& picture) {
  size_t count = 0;
  for (int y = 0; y < picture.height; y++)
    for (int x = 1; x + 1 < picture.width; x++) {
      int left = picture.at(x - 1, y)[1], here = picture.at(x, y)[1], right = picture.at(x + 1, y)[1];
      int low = std::min(left, right), high = std::max(left, right);
      // The neighbours must contrast clearly and the pixel lie well between them: between 0 and
      // 255, values from 17 to 238 count.
      if (high - low > 64 && here > low + 16 && here < high - 16) count++;
    }
  return count;
}
