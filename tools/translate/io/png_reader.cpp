#include "io/png_reader.h"

#include <math.h>
#include <png.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <new>

#include "io/png_resolution.h"
#include "io/row_file.h"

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

void lay_row_over_white(uint8* pixel, uint32 width) {
  for (uint32 x = 0; x < width; x++, pixel += kChannels) {
    uint8 alpha = pixel[3];
    if (alpha == kOpaque) continue;
    for (int c = 0; c < 3; c++) pixel[c] = over_white(pixel[c], alpha);
    pixel[3] = kOpaque;
  }
}

float resolution_of(png_structp png, png_infop info) {
  png_uint_32 across = 0, down = 0;
  int unit = PNG_RESOLUTION_UNKNOWN;
  if (!png_get_pHYs(png, info, &across, &down, &unit) || unit != PNG_RESOLUTION_METER ||
      across != down || across == 0)
    return 0;
  return dots_per_inch(across);
}

// One reading of the file from its start: libpng's state, and the source it reads through.
// A decoding is begun afresh to read the rows again.
class Decoding {
 public:
  Decoding(BPositionIO* stream, ReadProblem* problem) : fSource{stream, problem, ""} {}
  ~Decoding() { png_destroy_read_struct(&fPng, &fInfo, nullptr); }
  Decoding(const Decoding&) = delete;
  Decoding& operator=(const Decoding&) = delete;

  // Up to the first row; `pixels` asks for opaque B_RGB32 rows, else the rows as stored.
  status_t Begin(bool pixels);
  // The next row, a fault said in `problem`.
  status_t Row(uint8* row, ReadProblem* problem);
  png_structp Png() const { return fPng; }
  png_infop Info() const { return fInfo; }
  int Passes() const { return fPasses; }

 private:
  status_t ReadHeader();

  PngSource fSource;
  png_structp fPng = nullptr;
  png_infop fInfo = nullptr;
  int fPasses = 1;
};

// Holds no object with a destructor: libpng leaves it by longjmp on any error.
status_t Decoding::ReadHeader() {
  ReadProblem* problem = fSource.problem;
  if (setjmp(png_jmpbuf(fPng))) return problem->status != B_OK ? problem->status : B_ERROR;
  png_set_user_limits(fPng, (png_uint_32)kLargestSide, (png_uint_32)kLargestSide);
  png_read_info(fPng, fInfo);
  png_uint_32 width = png_get_image_width(fPng, fInfo);
  png_uint_32 height = png_get_image_height(fPng, fInfo);
  if (!check_picture_size(kFormat, width, height, problem)) return problem->status;
  if (!could_hold(fSource.stream, least_raw_bytes(width, height, png_get_channels(fPng, fInfo),
                                                  png_get_bit_depth(fPng, fInfo))))
    return problem->Set(B_BAD_DATA, "%s: the file is too short for %u x %u pixels", kFormat,
                        width, height);
  return B_OK;
}

status_t Decoding::Begin(bool pixels) {
  ReadProblem* problem = fSource.problem;
  uint8 head[kPngSignatureSize];
  BPositionIO* stream = fSource.stream;
  if (stream->Seek(0, SEEK_SET) != 0 || stream->Read(head, sizeof(head)) != (ssize_t)sizeof(head) ||
      !is_png_signature(head, sizeof(head)))
    return problem->Set(B_BAD_DATA, "%s: not a PNG file", kFormat);
  fPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, &fSource, raise_error, keep_warning);
  if (fPng != nullptr) fInfo = png_create_info_struct(fPng);
  if (fInfo == nullptr) return problem->Set(B_NO_MEMORY, "%s: not enough memory", kFormat);
  png_set_read_fn(fPng, &fSource, read_bytes);
  png_set_sig_bytes(fPng, kPngSignatureSize);
  if (status_t status = ReadHeader(); status != B_OK) return status;
  if (setjmp(png_jmpbuf(fPng))) return problem->status != B_OK ? problem->status : B_ERROR;
  if (pixels) ask_for_bgra(fPng, fInfo);
  fPasses = png_set_interlace_handling(fPng);
  png_read_update_info(fPng, fInfo);
  if (pixels && png_get_rowbytes(fPng, fInfo) != (size_t)png_get_image_width(fPng, fInfo) * kChannels)
    return problem->Set(B_BAD_DATA, "%s: unexpected row layout", kFormat);
  return B_OK;
}

status_t Decoding::Row(uint8* row, ReadProblem* problem) {
  fSource.problem = problem;
  if (setjmp(png_jmpbuf(fPng))) return problem->status != B_OK ? problem->status : B_ERROR;
  png_read_row(fPng, row, nullptr);
  return B_OK;
}

// A PNG's rows. A plain file is decoded a row at a time as the rows are asked for; an
// interlaced one is put together in a temporary file, pass by pass, and its rows are read
// from there.
class PngRows : public PictureRows {
 public:
  explicit PngRows(BPositionIO* stream) : fStream(stream) {}

  status_t Open(ReadProblem* problem) override {
    Decoding header(fStream, problem);
    if (status_t status = header.Begin(false); status != B_OK) return status;
    fWidth = png_get_image_width(header.Png(), header.Info());
    fHeight = png_get_image_height(header.Png(), header.Info());
    fResolution = resolution_of(header.Png(), header.Info());
    if (png_get_interlace_type(header.Png(), header.Info()) != PNG_INTERLACE_NONE)
      return Assemble(problem);
    return Rewind(problem);
  }

  status_t Rewind(ReadProblem* problem) override {
    fNextRow = 0;
    if (fAssembled) return B_OK;
    fDecoding = std::make_unique<Decoding>(fStream, problem);
    return fDecoding->Begin(true);
  }

  status_t NextRow(uint8* pixels, ReadProblem* problem) override {
    status_t status = fAssembled ? fAssembled->ReadRow(fNextRow, pixels, problem)
                                 : fDecoding->Row(pixels, problem);
    if (status != B_OK) return status;
    fNextRow++;
    lay_row_over_white(pixels, fWidth);
    return B_OK;
  }

 private:
  // Each pass adds its pixels to the rows it touches, as libpng combines an interlaced
  // picture, with the rows held in the file instead of memory.
  status_t Assemble(ReadProblem* problem) {
    Decoding decoding(fStream, problem);
    if (status_t status = decoding.Begin(true); status != B_OK) return status;
    auto file = std::make_unique<RowFile>();
    size_t rowSize = (size_t)fWidth * kChannels;
    std::unique_ptr<uint8[]> row(new (std::nothrow) uint8[rowSize]);
    if (!row) return problem->Set(B_NO_MEMORY, "%s: not enough memory", kFormat);
    if (status_t status = file->Create(fHeight, rowSize, problem); status != B_OK) return status;
    for (int pass = 0; pass < decoding.Passes(); pass++)
      for (uint32 y = 0; y < fHeight; y++) {
        bool touched = PNG_ROW_IN_INTERLACE_PASS(y, pass);
        if (touched)
          if (status_t status = file->ReadRow(y, row.get(), problem); status != B_OK) return status;
        if (status_t status = decoding.Row(row.get(), problem); status != B_OK) return status;
        if (touched)
          if (status_t status = file->WriteRow(y, row.get(), problem); status != B_OK) return status;
      }
    fAssembled = std::move(file);
    fNextRow = 0;
    return B_OK;
  }

  BPositionIO* fStream;
  std::unique_ptr<Decoding> fDecoding;
  std::unique_ptr<RowFile> fAssembled;
  uint32 fNextRow = 0;
};

}  // namespace

bool is_png_signature(const uint8* head, size_t size) {
  return size >= kPngSignatureSize && memcmp(head, kSignature, kPngSignatureSize) == 0;
}

std::unique_ptr<PictureRows> png_rows(BPositionIO* source) {
  return std::make_unique<PngRows>(source);
}

status_t read_png(BPositionIO* source, BitmapImage* image, ReadProblem* problem) {
  std::unique_ptr<PictureRows> rows = png_rows(source);
  return read_whole_picture(rows.get(), image, problem);
}

