/*
 * Turns a captured bitmap stream into a PNG or PPM by parsing it whole before anything is written,
 * so a malformed stream leaves the destination untouched.
 */
#include "picture_output.h"

#include "io/png_writer.h"
#include "io/ppm_writer.h"
#include "io/stream_picture.h"

status_t encode_picture(Encoding encoding, const BMallocIO& captured, float resolution,
                        BDataIO* destination, ReadProblem* problem) {
  StreamPicture picture;
  const uint8* stream = static_cast<const uint8*>(captured.Buffer());
  if (status_t status = read_stream_picture(stream, captured.BufferLength(), &picture, problem);
      status != B_OK)
    return status;
  // Set after parsing, because the bitmap stream itself tells no resolution.
  picture.resolution = resolution;
  if (encoding == Encoding::kPpm) return write_ppm(picture, destination, problem);
  return write_png(picture, destination, problem);
}
