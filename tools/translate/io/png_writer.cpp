#include "io/png_writer.h"

#include <math.h>
#include <png.h>

#include "io/png_resolution.h"

namespace {

constexpr char kFormat[] = "PNG";
constexpr int kDepth = 8;
// A rendered page is mostly flat colour: its rows unfiltered compress about as small as
// libpng's choice of a filter for each row, which tries all five and costs twice the time.
constexpr int kRowFilters = PNG_FILTER_NONE;
// Deflate's fast matcher: half the time of zlib's default level 6 on rendered pages, whose
// files are then about a sixth larger, and still a sixth smaller than Ghostscript's png16m
// makes of them (level 1 is no faster, and 3 takes a fifth longer for a twentieth less).
constexpr int kCompressionLevel = 2;

struct PngDestination {
  BDataIO* stream;
  ReadProblem* problem;
};

void raise_error(png_structp png, png_const_charp message) {
  auto* destination = static_cast<PngDestination*>(png_get_error_ptr(png));
  destination->problem->Set(B_ERROR, "%s: %s", kFormat, message);
  png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

void write_bytes(png_structp png, png_bytep data, size_t size) {
  auto* destination = static_cast<PngDestination*>(png_get_io_ptr(png));
  ssize_t written = destination->stream->Write(data, size);
  if (written == (ssize_t)size) return;
  destination->problem->Set(written < 0 ? (status_t)written : B_IO_ERROR,
                            "%s: the file could not be written", kFormat);
  png_longjmp(png, 1);
}

// The destination flushes when the host commits it.
void flush_nothing(png_structp) {}

// Holds no object with a destructor: libpng leaves it by longjmp on any error.
status_t encode(png_structp png, png_infop info, const StreamPicture& picture,
                PngDestination* destination) {
  if (setjmp(png_jmpbuf(png)))
    return destination->problem->status != B_OK ? destination->problem->status : B_ERROR;
  png_set_IHDR(png, info, picture.width, picture.height, kDepth,
               picture.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  if (picture.resolution > 0) {
    png_uint_32 perMetre = pixels_per_metre(picture.resolution);
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  }
  png_set_filter(png, PNG_FILTER_TYPE_BASE, kRowFilters);
  png_set_compression_level(png, kCompressionLevel);
  png_write_info(png, info);
  png_set_bgr(png);
  if (!picture.alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (uint32 y = 0; y < picture.height; y++)
    png_write_row(png, picture.pixels + (size_t)y * picture.rowBytes);
  png_write_end(png, nullptr);
  return B_OK;
}

}  // namespace

status_t write_png(const StreamPicture& picture, BDataIO* stream, ReadProblem* problem) {
  PngDestination destination = {stream, problem};
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &destination, raise_error, ignore_warning);
  if (png == nullptr) return problem->Set(B_NO_MEMORY, "%s: not enough memory", kFormat);
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return problem->Set(B_NO_MEMORY, "%s: not enough memory", kFormat);
  }
  png_set_write_fn(png, &destination, write_bytes, flush_nothing);
  status_t status = encode(png, info, picture, &destination);
  png_destroy_write_struct(&png, &info);
  return status;
}
