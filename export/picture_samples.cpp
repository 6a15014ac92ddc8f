#include "export/picture_samples.h"

namespace {

constexpr size_t kPixelBytes = 4;
constexpr int kBlue = 0, kGreen = 1, kRed = 2;
constexpr uint8 kBlack = 0, kWhite = 255;

inline bool is_gray(const uint8* pixel) {
  return (pixel[kRed] == pixel[kGreen]) & (pixel[kGreen] == pixel[kBlue]);
}

inline bool is_black_or_white(const uint8* pixel) {
  return (pixel[kGreen] == kBlack) | (pixel[kGreen] == kWhite);
}

}  // namespace

SampleLayout sample_layout(SampleKind kind, uint32 width) {
  switch (kind) {
    case SampleKind::kRgb: return {3, 8, (size_t)width * 3, 3};
    case SampleKind::kGray: return {1, 8, (size_t)width, 1};
    case SampleKind::kTwoLevel: break;
  }
  return {1, 1, ((size_t)width + 7) / 8, 1};
}

void row_samples(SampleKind kind, const uint8* pixels, uint32 width, uint8* samples) {
  if (kind == SampleKind::kRgb) {
    for (uint32 x = 0; x < width; x++, pixels += kPixelBytes, samples += 3) {
      samples[0] = pixels[kRed];
      samples[1] = pixels[kGreen];
      samples[2] = pixels[kBlue];
    }
  } else if (kind == SampleKind::kGray) {
    for (uint32 x = 0; x < width; x++, pixels += kPixelBytes) samples[x] = pixels[kGreen];
  } else {
    for (uint32 x = 0; x < width; x += 8) {
      uint8 byte = 0;
      uint32 bits = width - x < 8 ? width - x : 8;
      for (uint32 bit = 0; bit < bits; bit++)
        byte |= (uint8)((pixels[(size_t)(x + bit) * kPixelBytes + kGreen] == kWhite) << (7 - bit));
      *samples++ = byte;
    }
  }
}

// A whole piece at a time, without branches, so that the loop runs at the speed of memory; a
// pixel of colour settles the kind at the end of its piece.
void SampleKindScan::Add(const uint8* pixels, size_t count) {
  if (Settled()) return;
  bool gray = true, blackOrWhite = true;
  for (size_t i = 0; i < count; i++, pixels += kPixelBytes) {
    gray &= is_gray(pixels);
    blackOrWhite &= is_black_or_white(pixels);
  }
  if (!gray)
    fKind = SampleKind::kRgb;
  else if (!blackOrWhite)
    fKind = SampleKind::kGray;
}
