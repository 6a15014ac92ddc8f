#include "export/compact_eps.h"

#include <stdio.h>

#include <algorithm>
#include <memory>
#include <new>

#include "export/ascii85.h"
#include "export/picture_samples.h"
#include "export/pixel_rows.h"
#include "export/sample_encoder.h"
#include "formats/bitmap_header.h"

namespace {

// Pixels read at once, in whole rows (one row at the least).
constexpr size_t kChunkPixels = 48 * 1024;
constexpr size_t kPixelBytes = 4;
// The most black-and-white samples the first look keeps (16 million pixels at a bit each),
// so that a picture found black and white throughout is not read a second time: its samples
// are 32 times smaller than its pixels.
constexpr size_t kMostKeptSampleBytes = 2 * 1024 * 1024;

constexpr char kFirstLine[] = "%!PS-Adobe-3.0 EPSF-3.0\n";
constexpr const char* kComments[] = {
    "%%Pages: 1\n",
    "%%DocumentData: Clean7Bit\n",
    "%%EndComments\n",
    "%%BeginProlog\n",
    "%%EndProlog\n",
    "%%Page: 1 1\n",
};
// The names the image needs, in a dictionary of their own that is gone at the end.
constexpr const char* kImageNames[] = {
    "4 dict begin\n",
    "/OrventText currentfile /ASCII85Decode filter def\n",
};
// Once the image has its samples, the filters are read to their ends, so that what remains
// of the data (the end of the compressed stream, "~>") is not taken for program text.
constexpr const char* kImageEnd[] = {
    "OrventData flushfile OrventText flushfile } exec\n",
};
constexpr const char* kImageNamesEnd[] = {
    "end\n",
};
constexpr const char* kPageEnd[] = {
    "showpage\n",
    "%%Trailer\n",
    "%%EOF\n",
};

const char* colour_space(SampleKind kind) {
  return kind == SampleKind::kRgb ? "/DeviceRGB" : "/DeviceGray";
}

const char* decode_array(SampleKind kind) {
  return kind == SampleKind::kRgb ? "[0 1 0 1 0 1]" : "[0 1]";
}

struct Buffers {
  std::unique_ptr<uint8[]> pixels;
  std::unique_ptr<uint8[]> samples;
  size_t rows = 0;  // rows of pixels held at once
};

bool make_buffers(const PictureGeometry& picture, const SampleLayout& layout, Buffers* buffers) {
  buffers->rows = std::max<size_t>(1, kChunkPixels / std::max<size_t>(1, (size_t)picture.width));
  buffers->pixels.reset(new (std::nothrow) uint8[buffers->rows * picture.width * kPixelBytes]);
  buffers->samples.reset(new (std::nothrow) uint8[buffers->rows * layout.rowBytes]);
  if (buffers->pixels && buffers->samples) return true;
  say_no_memory();
  return false;
}

status_t read_failure(const PixelRows& rows, ssize_t status) {
  rows.ReportFailure();
  return (status_t)status;
}

// The samples of a picture black and white so far, as the first look makes them, where all
// of them fit in kMostKeptSampleBytes; `whole` once they are every row's.
struct KeptSamples {
  std::unique_ptr<uint8[]> bytes;
  size_t size = 0;
  bool keeping = false;
  bool whole = false;
};

// Memory for every row's samples, taken up front (untouched, it costs nothing); without it
// the picture is read a second time, as one that is not black and white.
void prepare_kept(const PictureGeometry& picture, KeptSamples* kept) {
  size_t rowBytes = sample_layout(SampleKind::kTwoLevel, (uint32)picture.width).rowBytes;
  if ((size_t)picture.height > kMostKeptSampleBytes / rowBytes) return;
  kept->bytes.reset(new (std::nothrow) uint8[rowBytes * (size_t)picture.height]);
  kept->keeping = kept->bytes != nullptr;
}

void keep_two_level_rows(const uint8* pixels, size_t rowCount, uint32 width, KeptSamples* kept) {
  size_t rowBytes = sample_layout(SampleKind::kTwoLevel, width).rowBytes;
  for (size_t r = 0; r < rowCount; r++, kept->size += rowBytes)
    row_samples(SampleKind::kTwoLevel, pixels + r * width * kPixelBytes, width,
                kept->bytes.get() + kept->size);
}

// The first look: the pixels up to the first of colour, or all of them; then back to the
// first, unless the samples of a picture black and white throughout are kept.
status_t scan_kind(BPositionIO* source, const PictureGeometry& picture, uint8* pixels,
                   size_t chunkPixels, SampleKind* kind, KeptSamples* kept) {
  PixelRows rows(source, (uint32)picture.width, (uint32)picture.height, picture.rowBytes);
  SampleKindScan scan;
  prepare_kept(picture, kept);
  while (!scan.Settled()) {
    ssize_t count = rows.Next(pixels, chunkPixels);
    if (count < 0) return read_failure(rows, count);
    if (count == 0) break;
    scan.Add(pixels, (size_t)count);
    if (scan.Kind() != SampleKind::kTwoLevel) kept->keeping = false;
    if (kept->keeping)
      keep_two_level_rows(pixels, (size_t)count / (size_t)picture.width, (uint32)picture.width,
                          kept);
  }
  *kind = scan.Kind();
  kept->whole = kept->keeping && *kind == SampleKind::kTwoLevel;
  if (kept->whole) return B_OK;
  kept->bytes.reset();
  if (source->Seek(kBitmapHeaderSize, SEEK_SET) != kBitmapHeaderSize) {
    fputs("Orvent: Couldn't go back to the first pixel of inStream\n", stderr);
    return B_ERROR;
  }
  return B_OK;
}

void write_prologue(const PictureGeometry& picture, const EpsBox& box, EpsForm form,
                    SampleKind kind, const SampleLayout& layout, EpsOutput* output) {
  write_head(kFirstLine, box, (int)form, output);
  output->Texts(kComments);
  output->Texts(kImageNames);
  if (form == EpsForm::kLevel3)
    output->Format("/OrventData OrventText << /Predictor 15 /Colors %d /BitsPerComponent %d "
                   "/Columns %ld >> /FlateDecode filter def\n",
                   layout.colours, layout.bits, (long)picture.width);
  else
    output->Text("/OrventData OrventText /RunLengthDecode filter def\n");
  write_scale(box.width, box.height, output);
  output->Format("%s setcolorspace\n", colour_space(kind));
  output->Format("{ << /ImageType 1 /Width %ld /Height %ld /BitsPerComponent %d /Decode %s\n",
                 (long)picture.width, (long)picture.height, layout.bits, decode_array(kind));
  // The unit square, the first row at its top.
  output->Format("/ImageMatrix [%ld 0 0 %ld 0 %ld] /DataSource OrventData >> image\n",
                 (long)picture.width, -(long)picture.height, (long)picture.height);
  output->Texts(kImageEnd);
}

status_t write_samples(BPositionIO* source, const PictureGeometry& picture, SampleKind kind,
                       const Buffers& buffers, SampleEncoder* encoder, EpsOutput* output) {
  PixelRows rows(source, (uint32)picture.width, (uint32)picture.height, picture.rowBytes);
  SampleLayout layout = sample_layout(kind, (uint32)picture.width);
  size_t chunkPixels = buffers.rows * (size_t)picture.width;
  while (output->Status() == B_OK) {
    ssize_t count = rows.Next(buffers.pixels.get(), chunkPixels);
    if (count < 0) return read_failure(rows, count);
    if (count == 0) break;
    size_t rowCount = (size_t)count / (size_t)picture.width;
    for (size_t r = 0; r < rowCount; r++)
      row_samples(kind, buffers.pixels.get() + r * picture.width * kPixelBytes,
                  (uint32)picture.width, buffers.samples.get() + r * layout.rowBytes);
    encoder->AddRows(buffers.samples.get(), rowCount);
  }
  return output->Status();
}

// The samples the first look kept, as many rows at once as the encoder was made for.
status_t write_kept_samples(const KeptSamples& kept, const SampleLayout& layout, size_t mostRows,
                            SampleEncoder* encoder, EpsOutput* output) {
  size_t chunk = mostRows * layout.rowBytes;
  for (size_t at = 0; at < kept.size && output->Status() == B_OK; at += chunk) {
    size_t bytes = std::min(chunk, kept.size - at);
    encoder->AddRows(kept.bytes.get() + at, bytes / layout.rowBytes);
  }
  return output->Status();
}

std::unique_ptr<SampleEncoder> make_encoder(EpsForm form, const SampleLayout& layout,
                                            size_t rows, Ascii85Writer* text) {
  if (form == EpsForm::kLevel3)
    return make_flate_encoder(layout.rowBytes, layout.pixelBytes, layout.bits > 1, text);
  return make_run_length_encoder(layout.rowBytes, rows, text);
}

// A picture without pixels has no image: an image of no width is no matrix the scale allows.
status_t write_empty(const EpsBox& box, EpsForm form, EpsOutput* output) {
  write_head(kFirstLine, box, (int)form, output);
  output->Texts(kComments);
  output->Texts(kPageEnd);
  return output->Status();
}

}  // namespace

status_t write_compact_eps(BPositionIO* source, const PictureGeometry& picture,
                           const EpsRequest& request, EpsOutput* output) {
  EpsBox box = eps_box(picture.width, picture.height, request.pointsPerPixel);
  if (picture.width == 0 || picture.height == 0) return write_empty(box, request.form, output);
  Buffers buffers;
  if (!make_buffers(picture, sample_layout(SampleKind::kRgb, (uint32)picture.width), &buffers))
    return B_NO_MEMORY;
  SampleKind kind = SampleKind::kRgb;
  KeptSamples kept;
  if (status_t status = scan_kind(source, picture, buffers.pixels.get(),
                                  buffers.rows * (size_t)picture.width, &kind, &kept);
      status != B_OK)
    return status;
  SampleLayout layout = sample_layout(kind, (uint32)picture.width);
  Ascii85Writer text(output);
  std::unique_ptr<SampleEncoder> encoder = make_encoder(request.form, layout, buffers.rows, &text);
  if (!text.Ready() || !encoder->Ready()) {
    say_no_memory();
    return B_NO_MEMORY;
  }
  write_prologue(picture, box, request.form, kind, layout, output);
  status_t status =
      kept.whole ? write_kept_samples(kept, layout, buffers.rows, encoder.get(), output)
                 : write_samples(source, picture, kind, buffers, encoder.get(), output);
  if (status != B_OK) return status;
  encoder->Finish();
  text.Finish();
  output->Texts(kImageNamesEnd);
  output->Texts(kPageEnd);
  return output->Status();
}
