#include "io/png_reader.h"

#include <png.h>
#include <stdio.h>
#include <string.h>

namespace {

constexpr uint8 kSignature[kPngSignatureSize] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr char kFormat[] = "PNG";
// Deflate can shrink data by at most this much, so a file too short for its own picture is
// known before any pixel memory is asked for.
constexpr uint64 kDeflateLargestRatio = 1032;
constexpr uint64 kCompressedOverhead = 1024;
constexpr unsigned kChannels = 4;

struct PngSource {
  BPositionIO* stream;
  ReadProblem* problem;
  char warning[ReadProblem::kTextSize];
};

// libpng often warns of the detail just before it fails in general words ("Invalid IHDR
// data"), so the last warning goes with the error.
void raise_error(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  if (source->warning[0] != '\0')
    source->problem->Set(B_BAD_DATA, "%s: %s (%s)", kFormat, message, source->warning);
  else
    source->problem->Set(B_BAD_DATA, "%s: %s", kFormat, message);
  png_longjmp(png, 1);
}

// Warnings alone are about what the picture lacks (a bad gamma value, say), not why it
// cannot be read: they are kept for an error, not shown.
void keep_warning(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  snprintf(source->warning, sizeof(source->warning), "%s", message);
}

void read_bytes(png_structp png, png_bytep data, size_t size) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  ssize_t got = source->stream->Read(data, size);
  if (got < 0) {
    source->problem->Set((status_t)got, "%s: the file could not be read", kFormat);
    png_longjmp(png, 1);
  }
  if ((size_t)got != size) png_error(png, "the file ends before its picture does");
}

// A lower bound of the bytes the picture's compressed data must unpack to.
uint64 least_raw_bytes(uint64 width, uint64 height, int channels, int depth) {
  return width * height * (uint64)channels * (uint64)depth / 8;
}

bool could_hold(BPositionIO* stream, uint64 rawBytes) {
  off_t size = 0;
  if (stream->GetSize(&size) != B_OK || size < 0) return true;  // read on, libpng will tell
  return rawBytes <= (uint64)size * kDeflateLargestRatio + kCompressedOverhead;
}

// Everything as 8-bit blue, green, red, alpha, whatever the file holds.
void ask_for_bgra(png_structp png, png_infop info) {
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if ((png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) == 0 &&
      !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_filler(png, kOpaque, PNG_FILLER_AFTER);
}

void lay_over_white(BitmapImage* image) {
  for (uint32 y = 0; y < image->Height(); y++) {
    uint8* pixel = image->Row(y);
    for (uint32 x = 0; x < image->Width(); x++, pixel += kChannels) {
      uint8 alpha = pixel[3];
      if (alpha == kOpaque) continue;
      for (int c = 0; c < 3; c++) pixel[c] = over_white(pixel[c], alpha);
      pixel[3] = kOpaque;
    }
  }
}

// Holds no object with a destructor: libpng leaves it by longjmp on any error.
status_t decode(png_structp png, png_infop info, PngSource* source, BitmapImage* image) {
  if (setjmp(png_jmpbuf(png))) return source->problem->status != B_OK ? source->problem->status : B_ERROR;
  png_set_user_limits(png, (png_uint_32)kLargestSide, (png_uint_32)kLargestSide);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  if (!check_picture_size(kFormat, width, height, source->problem)) return source->problem->status;
  if (!could_hold(source->stream, least_raw_bytes(width, height, png_get_channels(png, info),
                                                  png_get_bit_depth(png, info))))
    return source->problem->Set(B_BAD_DATA, "%s: the file is too short for %u x %u pixels",
                                kFormat, width, height);
  ask_for_bgra(png, info);
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != (size_t)width * kChannels)
    return source->problem->Set(B_BAD_DATA, "%s: unexpected row layout", kFormat);
  if (status_t status = image->Allocate(width, height, source->problem); status != B_OK)
    return status;
  for (int pass = 0; pass < passes; pass++)
    for (png_uint_32 y = 0; y < height; y++) png_read_row(png, image->Row(y), nullptr);
  lay_over_white(image);
  return B_OK;
}

}  // namespace

bool is_png_signature(const uint8* head, size_t size) {
  return size >= kPngSignatureSize && memcmp(head, kSignature, kPngSignatureSize) == 0;
}

status_t read_png(BPositionIO* stream, BitmapImage* image, ReadProblem* problem) {
  uint8 head[kPngSignatureSize];
  if (stream->Seek(0, SEEK_SET) != 0 || stream->Read(head, sizeof(head)) != (ssize_t)sizeof(head) ||
      !is_png_signature(head, sizeof(head)))
    return problem->Set(B_BAD_DATA, "%s: not a PNG file", kFormat);
  PngSource source = {stream, problem, ""};
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, raise_error, keep_warning);
  if (png == nullptr) return problem->Set(B_NO_MEMORY, "%s: not enough memory", kFormat);
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return problem->Set(B_NO_MEMORY, "%s: not enough memory", kFormat);
  }
  png_set_read_fn(png, &source, read_bytes);
  png_set_sig_bytes(png, kPngSignatureSize);
  status_t status = decode(png, info, &source, image);
  png_destroy_read_struct(&png, &info, nullptr);
  return status;
}
