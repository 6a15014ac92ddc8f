// Rendering a page with Ghostscript's command line, and comparing pictures.
#ifndef ORVENT_TESTS_RENDER_GS_REFERENCE_RENDER_H
#define ORVENT_TESTS_RENDER_GS_REFERENCE_RENDER_H

#include <string>
#include <vector>

#include <SupportDefs.h>
#include <gtest/gtest.h>

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8> rgb;  // red, green, blue per pixel, top row first

  const uint8* at(int x, int y) const { return &rgb[3 * ((size_t)y * width + x)]; }
  Picture Crop(int left, int top, int width, int height) const;
};

// A page as Ghostscript's command line renders it at its defaults, the page the document sets
// (`paper` where it sets none; null for gs's own default, the system's paper), cropped to the
// bounding box for an EPS file (-dEPSCrop):
// `gs -sDEVICE=ppmraw -rRESOLUTION -sPAPERSIZE=PAPER -dFirstPage=N -dLastPage=N`. False
// when gs is not installed or fails.
bool reference_render(const std::string& document, Picture* page, int pageNumber = 1,
                      double resolution = 72, const char* paper = "letter");

// The picture in a bitmap stream (the header's bounds give its size); false when the stream
// is not one, or any alpha byte is not 255.
bool picture_of_stream(const std::string& stream, Picture* picture);

struct Difference {
  size_t differing = 0;  // pixels with any channel off by more than the tolerance
  int largest = 0;       // the largest channel difference seen
};

Difference compare(const Picture& a, const Picture& b, int tolerance);

// Ghostscript's own rendering and ours differ at most in a few edge pixels: by this many
// levels of a channel, in at most this share of the pixels.
constexpr int kTolerance = 24;
constexpr double kMostDiffering = 0.005;

// Whether `ours` is Ghostscript's rendering of the page at the resolution, as
// reference_render makes it: of its size, and within the tolerance.
testing::AssertionResult is_ghostscripts(const std::string& document, const Picture& ours,
                                         int pageNumber = 1, double resolution = 72);

// Whether the bitmap stream is the page fitted into the rectangle: within it, one side
// filling it, and Ghostscript's rendering of the page (of width x height points) at the
// resolution that fits it.
testing::AssertionResult is_fitted_page(const std::string& document, const std::string& stream,
                                        double across, double down, double width,
                                        double height);

// Pixels that are neither the lightest nor the darkest colour of their row's neighbours:
// the partly covered edge pixels that anti-aliasing makes.
size_t intermediate_pixels(const Picture& picture);

#endif
