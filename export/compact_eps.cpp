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

constexpr const char* kHead[] = {
    "%!PS-Adobe-3.0 EPSF-3.0\n",
};
constexpr const char* kComments[] = {
    "%%Pages: 1\n",
    "%%DocumentData: Clean7Bit\n",
    "%%EndComments\n",
    "%%BeginProlog\n",
    "%%EndProlog\n",
    "%%Page: 1 1\n",
    // The names the image needs, in a dictionary of their own that is gone at the end.
    "4 dict begin\n",
    "/OrventText currentfile /ASCII85Decode filter def\n",
};
// Once the image has its samples, the filters are read to their ends, so that what remains
// of the data (the end of the compressed stream, "~>") is not taken for program text.
constexpr const char* kImageEnd[] = {
    "OrventData flushfile OrventText flushfile } exec\n",
};
constexpr const char* kTrailer[] = {
    "end\n",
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
  fputs("Orvent: No memory for the pixels\n", stderr);
  return false;
}

status_t read_failure(const PixelRows& rows, ssize_t status) {
  rows.ReportFailure();
  return (status_t)status;
}

// The first look: the pixels up to the first of colour, or all of them; then back to the first.
status_t scan_kind(BPositionIO* source, const PictureGeometry& picture, uint8* pixels,
                   size_t chunkPixels, SampleKind* kind) {
  PixelRows rows(source, (uint32)picture.width, (uint32)picture.height, picture.rowBytes);
  SampleKindScan scan;
  while (!scan.Settled()) {
    ssize_t count = rows.Next(pixels, chunkPixels);
    if (count < 0) return read_failure(rows, count);
    if (count == 0) break;
    scan.Add(pixels, (size_t)count);
  }
  *kind = scan.Kind();
  if (source->Seek(kBitmapHeaderSize, SEEK_SET) != kBitmapHeaderSize) {
    fputs("Orvent: Couldn't go back to the first pixel of inStream\n", stderr);
    return B_ERROR;
  }
  return B_OK;
}

// The first line and the comments up to the language level.
void write_head(const EpsBox& box, EpsForm form, EpsOutput* output) {
  output->Texts(kHead);
  write_creator(output);
  write_box_comments(box, output);
  output->Format("%%%%LanguageLevel: %d\n", (int)form);
}

void write_prologue(const PictureGeometry& picture, const EpsBox& box, EpsForm form,
                    SampleKind kind, const SampleLayout& layout, EpsOutput* output) {
  write_head(box, form, output);
  output->Texts(kComments);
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

std::unique_ptr<SampleEncoder> make_encoder(EpsForm form, const SampleLayout& layout,
                                            size_t rows, Ascii85Writer* text) {
  if (form == EpsForm::kLevel3)
    return make_flate_encoder(layout.rowBytes, layout.pixelBytes, layout.bits > 1, text);
  return make_run_length_encoder(layout.rowBytes, rows, text);
}

// A picture without pixels has no image: an image of no width is no matrix the scale allows.
status_t write_empty(const EpsBox& box, EpsForm form, EpsOutput* output) {
  write_head(box, form, output);
  for (const char* line : kComments)
    if (line[0] == '%') output->Text(line);
  output->Text("showpage\n%%Trailer\n%%EOF\n");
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
  if (status_t status = scan_kind(source, picture, buffers.pixels.get(),
                                  buffers.rows * (size_t)picture.width, &kind);
      status != B_OK)
    return status;
  SampleLayout layout = sample_layout(kind, (uint32)picture.width);
  Ascii85Writer text(output);
  std::unique_ptr<SampleEncoder> encoder = make_encoder(request.form, layout, buffers.rows, &text);
  if (!text.Ready() || !encoder->Ready()) {
    fputs("Orvent: No memory for the pixels\n", stderr);
    return B_NO_MEMORY;
  }
  write_prologue(picture, box, request.form, kind, layout, output);
  if (status_t status = write_samples(source, picture, kind, buffers, encoder.get(), output);
      status != B_OK)
    return status;
  encoder->Finish();
  text.Finish();
  output->Texts(kTrailer);
  return output->Status();
}
