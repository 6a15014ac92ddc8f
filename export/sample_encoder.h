// The two compressions of the compact EPS forms, behind one face: rows of samples go in, and
// the compressed bytes go on as ASCII85 text.
#ifndef ORVENT_EXPORT_SAMPLE_ENCODER_H
#define ORVENT_EXPORT_SAMPLE_ENCODER_H

#include <SupportDefs.h>

#include <memory>

#include "export/ascii85.h"

class SampleEncoder {
 public:
  virtual ~SampleEncoder() = default;
  // False where the encoder could not get the memory it works in.
  virtual bool Ready() const = 0;
  // `rows` whole rows of samples, one after the other, at most the `mostRows` it was made for.
  virtual void AddRows(const uint8* samples, size_t rows) = 0;
  // What the compression still holds, and its end of data.
  virtual void Finish() = 0;
};

// PostScript's RunLengthEncode, for RunLengthDecode (Level 2): runs of one byte as a count and
// the byte, the rest as counted literal stretches, and the end-of-data byte 128.
std::unique_ptr<SampleEncoder> make_run_length_encoder(size_t rowBytes, size_t mostRows,
                                                       Ascii85Writer* text);

// zlib's deflate of the rows, each led by the byte that names its PNG filter, for FlateDecode
// with /Predictor 15 (Level 3). `filtered`: each row filtered by the one of None, Sub, Up,
// Average and Paeth whose bytes sum smallest as signed numbers, as PNG encoders choose, each
// sample predicted from the one `pixelBytes` (1 or 3) before it; else every row unfiltered.
std::unique_ptr<SampleEncoder> make_flate_encoder(size_t rowBytes, size_t pixelBytes,
                                                  bool filtered, Ascii85Writer* text);

#endif
