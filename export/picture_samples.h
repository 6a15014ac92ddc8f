// How the compact EPS forms store a picture's pixels: as DeviceRGB samples, or as DeviceGray
// where every pixel is grey, one bit a pixel where every pixel is black or white. The kind is
// told by a first look at the pixels, which stops at the first pixel of colour.
#ifndef ORVENT_EXPORT_PICTURE_SAMPLES_H
#define ORVENT_EXPORT_PICTURE_SAMPLES_H

#include <SupportDefs.h>

enum class SampleKind { kRgb, kGray, kTwoLevel };

struct SampleLayout {
  int colours;        // samples a pixel: 3 or 1
  int bits;           // bits a sample: 8, or 1 for black and white
  size_t rowBytes;    // a row's samples, whole bytes
  size_t pixelBytes;  // the bytes of one pixel, at least one, as PNG predictors count
};

SampleLayout sample_layout(SampleKind kind, uint32 width);

// The red, green and blue of B_RGB32 pixels (blue, green, red, alpha) as one row of samples
// of the kind; alpha is ignored. A row of black and white ends with zero bits to its byte.
void row_samples(SampleKind kind, const uint8* pixels, uint32 width, uint8* samples);

// The kind pixels call for, learnt a piece at a time.
class SampleKindScan {
 public:
  void Add(const uint8* pixels, size_t count);
  // Once a pixel of colour is seen, no later one changes the kind.
  bool Settled() const { return fKind == SampleKind::kRgb; }
  SampleKind Kind() const { return fKind; }

 private:
  SampleKind fKind = SampleKind::kTwoLevel;
};

#endif
